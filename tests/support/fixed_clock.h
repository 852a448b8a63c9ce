// The program's clock at a fixed date and time, moving only when the program
// waits, so that pauses take no real time and dates in files are known.
#pragma once

#include <cstdlib>

#include "platform/dos.h"

namespace ravo::test {

inline void fix_clock() {
    setenv("RAVO_TIME", "1999-12-31 10:00:00.00", 1);
    dos_clock_init();
    dos_set_virtual_clock(true);
}

inline void release_clock() {
    unsetenv("RAVO_TIME");
    dos_set_virtual_clock(false);
    dos_clock_init();
}

}  // namespace ravo::test
