/*
 * Checks how playlist rows are filtered and sorted, and how the line with their count and runtime
 * is written. The sorting function takes its shuffle seed as an argument, so an order can be
 * repeated exactly.
 */
#include "ui/playlists/playlist_order.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace vantor::ui {
namespace {

using testing::ElementsAre;

// The name serves as the id too, so names must differ within a list where rows are to be told
// apart.
PlaylistSummary summary(std::string name, std::uint32_t tracks = 0, std::uint32_t seconds = 0) {
    return PlaylistSummary{.id = name, .name = name, .songCount = tracks, .duration = seconds};
}

std::vector<std::string> names(const std::vector<PlaylistSummary>& rows) {
    std::vector<std::string> shown;
    for (const PlaylistSummary& row : rows) shown.push_back(row.name);
    return shown;
}

TEST(PlaylistOrder, EachOrderAndTheFilter) {
    const std::vector<PlaylistSummary> source{summary("beta", 3, 60), summary("Alpha", 9, 60),
                                              summary("alpha", 3, 600), summary("Gamma", 9, 10)};
    // Name ignores case and keeps the earlier of two equal names first.
    EXPECT_THAT(names(playlist_index_rows(source, "", PlaylistOrder::Name, 0)),
                ElementsAre("Alpha", "alpha", "beta", "Gamma"));
    // Equal counts and runtimes go by the name as written: capitals first.
    EXPECT_THAT(names(playlist_index_rows(source, "", PlaylistOrder::Tracks, 0)),
                ElementsAre("Alpha", "Gamma", "alpha", "beta"));
    // Longest first: 600 seconds, then the two of 60, then 10. Of the equal pair "Alpha" precedes
    // "beta".
    EXPECT_THAT(names(playlist_index_rows(source, "", PlaylistOrder::Runtime, 0)),
                ElementsAre("alpha", "Alpha", "beta", "Gamma"));
    // Spaces around the filter don't count, nor does case; only the name is matched.
    EXPECT_THAT(names(playlist_index_rows(source, "  ALP ", PlaylistOrder::Name, 0)),
                ElementsAre("Alpha", "alpha"));
    // A filter of spaces alone counts as empty and hides nothing.
    EXPECT_THAT(names(playlist_index_rows(source, "   ", PlaylistOrder::Name, 0)).size(), 4U);
}

TEST(PlaylistOrder, AShuffleKeepsItsOrderForItsSeedAndDealsAnewForAnother) {
    std::vector<PlaylistSummary> source;
    for (int i = 0; i < 12; ++i) source.push_back(summary(fmt::format("p{:02}", i)));
    const auto once = names(playlist_index_rows(source, "", PlaylistOrder::Shuffle, 42));
    EXPECT_EQ(names(playlist_index_rows(source, "", PlaylistOrder::Shuffle, 42)), once);
    EXPECT_NE(names(playlist_index_rows(source, "", PlaylistOrder::Shuffle, 43)), once);
    EXPECT_NE(once, names(source));
    // The filter applies to a shuffled list as well.
    EXPECT_THAT(names(playlist_index_rows(source, "p07", PlaylistOrder::Shuffle, 42)), ElementsAre("p07"));
}

TEST(PlaylistOrder, TheMetaLineHasNoSingularAndAnHourForm) {
    // A runtime below an hour has no hour part. 3723 seconds are 3600 + 120 + 3, written 1:02:03,
    // with minutes padded once hours appear. The missing count is shown only when one is given.
    EXPECT_EQ(playlist_meta_text(1, 0), "1 tracks · 0:00");
    EXPECT_EQ(playlist_meta_text(12, 3723), "12 tracks · 1:02:03");
    EXPECT_EQ(playlist_meta_text(22, 170, 1), "22 tracks · 1 missing · 2:50");
}

}  // namespace
}  // namespace vantor::ui
