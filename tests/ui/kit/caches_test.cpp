/*
 * Checks two small helpers: a cache that evicts by use and by frame, and the seed that orders a
 * shelf.
 */
#include "ui/kit/frame_lru.hpp"
#include "ui/kit/order_seed.hpp"

#include <gmock/gmock.h>

namespace vantor::ui {
namespace {

class Lru : public testing::Test {
  protected:
    FrameLru<int> lru{3};

    void fill(int from, int count) {
        for (int key = from; key < from + count; ++key) lru.insert(static_cast<std::uint64_t>(key), key);
    }
};

TEST_F(Lru, BeforeTheFirstFrameEvictsTheLeastRecentlyUsed) {
    fill(0, 3);
    // Looking a key up counts as a use, so 1 is now the oldest and is what insert() hands back.
    lru.find(0);
    EXPECT_THAT(lru.insert(3, 3), testing::ElementsAre(1));
    EXPECT_TRUE(lru.contains(0));
}

TEST_F(Lru, KeepsWhatTheLastTwoFramesUsed) {
    lru.tick();
    fill(0, 4);  // all drawn in one frame
    // Four entries exceed the capacity of 3, yet none may go while its frame is one of the last
    // two. The second tick() below ends that protection and evicts just 0, back down to 3.
    EXPECT_EQ(lru.size(), 4u);
    EXPECT_THAT(lru.tick(), testing::IsEmpty());
    EXPECT_THAT(lru.tick(), testing::ElementsAre(0));
    EXPECT_EQ(lru.size(), 3u);
}

TEST_F(Lru, ClearGivesBackEverythingAndKeepsCounting) {
    lru.tick();
    fill(0, 2);
    EXPECT_EQ(lru.clear().size(), 2u);
    EXPECT_EQ(lru.size(), 0u);
    EXPECT_EQ(lru.frame(), 1u);
    EXPECT_EQ(lru.find(0), nullptr);
}

class FixedClock final : public Clock {
  public:
    Instant now() const override { return {}; }
    WallTime wall() const override { return at; }
    WallTime at;
};

TEST(ShelfOrder, OnlyShuffleTakesTheClockAsSeed) {
    FixedClock clock;
    clock.at = WallTime(std::chrono::nanoseconds(1'700'000'000'123'456'789));
    EXPECT_EQ(shelf_order_seed(ShelfOrder::Name, clock), 0u);
    EXPECT_EQ(shelf_order_seed(ShelfOrder::Shuffle, clock), 1'700'000'000'123'456'789u);
    // A time before the epoch has a negative count, so a fixed non-zero seed is used instead.
    clock.at = WallTime(std::chrono::seconds(-5));
    EXPECT_EQ(shelf_order_seed(ShelfOrder::Shuffle, clock), 0x9e3779b97f4a7c15u);
}

}  // namespace
}  // namespace vantor::ui
