#include "library/query/track_keys.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

TEST(TrackKeys, FindsEachTracksAlbumAndTheTracksThatHoldAWord) {
    const Library library = Library::from_albums({{.id = "a"}, {.id = "b"}, {.id = "a"}});
    std::vector<Track> tracks = {{.id = "1", .title = "Night Drive", .albumId = "a"},
                                 {.id = "2", .title = "Day", .albumId = "gone"},
                                 {.id = "3", .title = "Late NIGHT", .albumId = "b"},
                                 {.id = "4", .title = "Dawn", .artist = "Host"}};
    tracks[3].artists = {{"", "Host"}, {"", "Guest One"}, {"", "Guest Two"}};
    tracks[1].set_remixer("Mix");
    const TrackIndex index(std::move(tracks));
    const TrackKeys keys(library, index);
    // A repeated album id names its last album, as `album_by_id` does.
    EXPECT_THAT(keys.albums(), testing::ElementsAre(2, no_album, 1, no_album));
    std::string joined;
    EXPECT_EQ(keys.texts().joined(2, joined), "late night   ");
    // The tracks' own texts: titles, and remixers.
    const TextLines& texts = keys.texts().own();
    EXPECT_EQ(texts.next_holding("night", 0), 0U);
    EXPECT_EQ(texts.next_holding("night", 1), 2U);
    EXPECT_EQ(texts.next_holding("night", 3), 4U);
    EXPECT_EQ(texts.next_holding("dawn", 9), 4U);
    // A word never runs from one track's text into the next.
    EXPECT_EQ(texts.next_holding("mixlate", 0), 4U);
    std::vector<std::pair<std::size_t, std::size_t>> places;
    texts.each_place("night", [&](std::size_t line, std::size_t at) { places.emplace_back(line, at); });
    EXPECT_THAT(places, testing::ElementsAre(std::pair(0U, 0U), std::pair(2U, 5U)));
    // Only the listed artists that the credit leaves out, and only for the tracks that have them.
    EXPECT_EQ(keys.other_artists(0), "");
    EXPECT_EQ(keys.other_artists(3), "guest one\tguest two");
    std::vector<TrackPos> naming;
    keys.each_naming("guest", [&](TrackPos track) { naming.push_back(track); });
    EXPECT_THAT(naming, testing::ElementsAre(3));
    keys.each_naming("host", [&](TrackPos track) { naming.push_back(track); });
    keys.each_naming("onegu", [&](TrackPos track) { naming.push_back(track); });
    EXPECT_THAT(naming, testing::ElementsAre(3));
}

}  // namespace
}  // namespace vantor
