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

TEST(Memory, WhatAThreadFreedGoesBackToTheSystem) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only glibc keeps what was freed";
#endif
    // A sanitizer brings an allocator of its own, which keeps what it likes.
    if (own_allocator) GTEST_SKIP() << "the sanitizer's allocator is not the C library's";
    // Small records, as a sync's pages parse into: far below the size that the allocator maps
    // apart, so that freeing them leaves their pages with the thread's arena.
    std::thread([] {
        std::vector<std::unique_ptr<char[]>> records(1'500'000);
        for (auto& record : records) {
            record = std::make_unique<char[]>(96);
            record[0] = 1;
        }
    }).join();
    const double kept = resident_mb();
    return_free_memory();
    EXPECT_LT(resident_mb(), kept - 100) << "held " << kept << " MB";
}

}  // namespace
}  // namespace vantor
