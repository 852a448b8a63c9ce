#include "shell/ravo.h"

int main(int argc, char** argv) { return ravo::ravo_main(argc, argv); }
