/*
 * Checks how shelf_rows turns a list of shelf entries into the positions to show: a filter first
 * drops names that lack a word, then the chosen order sorts or shuffles what is left. The results
 * are positions in the given entries, not copies of them.
 */
#include "library/query/shelf_order.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;

ShelfEntry entry(std::string name, std::uint64_t releases = 1, std::int64_t added = 0,
                 std::optional<std::uint16_t> last_year = {}) {
    return {
        .name = std::move(name), .release_count = releases, .latest_added = added, .last_year = last_year};
}

TEST(ShelfRows, FilterKeepsNamesHoldingEveryFoldedWord) {
    const std::vector<ShelfEntry> entries = {entry("Deep House"), entry("Deep Tech"),
                                             entry("House of Deeper Grooves"),
                                             entry("Rock \u2019n\u2019 Roll"), entry(" ")};
    EXPECT_THAT(shelf_rows(entries, "", ShelfOrder::Name, 0), ElementsAre(0, 1, 2, 3, 4));
    EXPECT_THAT(shelf_rows(entries, " \t ", ShelfOrder::Name, 0), ElementsAre(0, 1, 2, 3, 4));
    // Words match in any order and inside longer words, so "House of Deeper Grooves" holds both
    // "deep" and "house".
    EXPECT_THAT(shelf_rows(entries, "  Deep   HOUSE ", ShelfOrder::Name, 0), ElementsAre(0, 2));
    EXPECT_THAT(shelf_rows(entries, "rock 'n'", ShelfOrder::Name, 0), ElementsAre(3));
    EXPECT_THAT(shelf_rows(entries, "\u2018n\u2019 roll", ShelfOrder::Name, 0), ElementsAre(3));
    EXPECT_THAT(shelf_rows(entries, "zzz", ShelfOrder::Shuffle, 7), ElementsAre());
    EXPECT_EQ(next_shelf_matching_filter(entries, shelf_filter_words("house"), 1), 2);
}

TEST(ShelfRows, OrdersAreStableOverNameOrder) {
    const std::vector<ShelfEntry> entries = {
        entry("a", 2, 10),       entry("b", 5, 30, 1999), entry("c", 2, 40),
        entry("d", 1, 20, 2004), entry("e", 5, 50, 1999),
    };
    EXPECT_THAT(shelf_rows(entries, "", ShelfOrder::Releases, 0), ElementsAre(1, 4, 0, 2, 3));
    // Equal years fall back on the time added: of the two from 1999, e (50) precedes b (30).
    // Entries without a year come last, c (40) before a (10).
    EXPECT_THAT(shelf_rows(entries, "", ShelfOrder::Newest, 0), ElementsAre(3, 4, 1, 2, 0));
    EXPECT_THAT(shelf_rows(entries, "", ShelfOrder::Added, 0), ElementsAre(4, 2, 1, 3, 0));
}

// The names are all equal, so only the seed can decide the order. The first expectation pins the
// exact permutation, and a change to the generator would break it.
TEST(ShelfRows, ShuffleIsTheSeedsOwnPermutation) {
    const std::vector<ShelfEntry> five(5, entry("x"));
    EXPECT_THAT(shelf_rows(five, "", ShelfOrder::Shuffle, 1), ElementsAre(2, 3, 0, 4, 1));
    EXPECT_EQ(shelf_rows(five, "", ShelfOrder::Shuffle, 0),
              shelf_rows(five, "", ShelfOrder::Shuffle, 0x9e3779b97f4a7c15));
    EXPECT_EQ(shelf_rows(five, "", ShelfOrder::Shuffle, 42), shelf_rows(five, "", ShelfOrder::Shuffle, 42));
    EXPECT_THAT(shelf_rows(std::vector{entry("only")}, "", ShelfOrder::Shuffle, 1), ElementsAre(0));
}

}  // namespace
}  // namespace vantor
