#include "base/memory.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <thread>
#include <vector>

// What a burst of work on another thread freed goes back to the system once asked for.

namespace vantor {
namespace {

double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0;
    double resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool own_allocator = true;
#elif defined(__has_feature)
constexpr bool own_allocator = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool own_allocator = false;
#endif

/// Makes `count` records of `size` bytes on a thread of its own, which frees them in the order made.
void make_and_free_on_a_thread(std::size_t count, std::size_t size) {
    std::thread([count, size] {
        std::vector<std::unique_ptr<char[]>> records(count);
        for (auto& record : records) {
            record = std::make_unique<char[]>(size);
            record[0] = 1;
        }
    }).join();
}

TEST(Memory, WhatAThreadFreedGoesBackToTheSystem) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only glibc keeps what was freed";
#endif
    // A sanitizer brings an allocator of its own, which keeps what it likes.
    if (own_allocator) GTEST_SKIP() << "the sanitizer's allocator is not the C library's";
    // Small records, as a sync's pages parse into: far below the size that the allocator maps
    // apart, so that freeing them leaves their pages with the thread's arena.
    make_and_free_on_a_thread(1'500'000, 96);
    const double kept = resident_mb();
    return_free_memory();
    EXPECT_LT(resident_mb(), kept - 100) << "held " << kept << " MB";
}

TEST(Memory, AThreadsArenaKeepsNoFreeEndOnceALargeBlockWasFreed) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only glibc keeps what was freed";
#endif
    if (own_allocator) GTEST_SKIP() << "the sanitizer's allocator is not the C library's";
    map_large_blocks_apart();
    // A parser's buffers, as reading the caches frees them at the start: the allocator would raise
    // its thresholds past them, and let every arena keep twice as much free at its end.
    std::make_unique<char[]>(24 << 20).reset();
    const double before = resident_mb();
    // Records of a few hundred bytes, which join the free end of the thread's arena as they are
    // freed: 40 MB, less than the threshold a freed parser would set.
    make_and_free_on_a_thread(200'000, 200);
    return_free_memory();
    EXPECT_LT(resident_mb(), before + 8) << "from " << before << " MB";
}

}  // namespace
}  // namespace vantor
