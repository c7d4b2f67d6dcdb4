#include "base/memory.hpp"

// Defines `__GLIBC__` where the C library is glibc.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vantor {

void return_free_memory() {
#if defined(__GLIBC__)
    // Every arena, not only the top of the main heap.
    malloc_trim(0);
#endif
}

}  // namespace vantor
