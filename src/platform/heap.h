// The C library's heap as the program wants it.
#pragma once

namespace ravo {

// Freed memory stays with the program for its next allocations instead of
// going back to the system: a conversion builds one large output after
// another, and each would otherwise start on fresh pages that the system
// must map and zero again. For the program only; a library leaves the heap
// to its host.
void heap_keep_freed_memory();

}  // namespace ravo
