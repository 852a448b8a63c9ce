#include "platform/heap.h"
#include "shell/ravo.h"

int main(int argc, char** argv) {
    ravo::heap_keep_freed_memory();
    return ravo::ravo_main(argc, argv);
}
