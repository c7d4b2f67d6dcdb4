#pragma once

namespace vantor {

/// Hands the pages that the allocator holds free back to the system. The C library keeps what a
/// burst of work freed (a sync's pages and the library it replaced, spread over the arenas of the
/// threads that built them) for later use, so that the process would go on holding it all. Safe
/// from any thread; it takes a few milliseconds over a large heap, so not the main thread's.
void return_free_memory();

}  // namespace vantor
