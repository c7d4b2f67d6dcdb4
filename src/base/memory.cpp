#include "base/memory.hpp"

// Defines `__GLIBC__` where the C library is glibc.
#include <cstdlib>

// Under a sanitizer, its own allocator holds the heap, and glibc's arenas, which the calls below
// reach into, were never set up: trimming them crashes.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VANTOR_GLIBC_HEAP 1
#include <malloc.h>
#endif

namespace vantor {

void return_free_memory() {
#if defined(VANTOR_GLIBC_HEAP)
    // Every arena, not only the top of the main heap.
    malloc_trim(0);
#endif
}

void map_large_blocks_apart() {
#if defined(VANTOR_GLIBC_HEAP)
    // Setting either keeps the allocator from moving both. The trim threshold is the library's
    // own default, set again in case a large block was freed before this was called.
    ::mallopt(M_MMAP_THRESHOLD, 512 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace vantor
