#pragma once

namespace vantor {

/// Hands the pages that the allocator holds free back to the system. The C library keeps what a
/// burst of work freed (a sync's pages and the library it replaced, spread over the arenas of the
/// threads that built them) for later use, so that the process would go on holding it all. Safe
/// from any thread; it takes a few milliseconds over a large heap, so not the main thread's.
void return_free_memory();

/// Maps blocks of half a megabyte and more on their own, and has every arena give back the free
/// end of its memory as soon as it is freed, for the rest of the process's life. Left to itself,
/// the C library raises both thresholds past the largest mapped block freed so far (a parser's
/// buffers of tens of megabytes): from then on each thread's arena keeps up to twice that free at
/// its end, which `return_free_memory` can't reach. Called first in `main`, before any thread.
void map_large_blocks_apart();

}  // namespace vantor
