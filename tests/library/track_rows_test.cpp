/*
 * Checks the order of track rows, the filters that drop rows, the order of an album's tracks, and
 * how a queue entry merges a track with its album. The row tests go through sorted_ids, which
 * makes the row keys, sorts them and turns them back into track ids. It makes the keys both from a
 * TrackIndex and from the plain track list, so each of those tests also proves that the two agree.
 * Ties and missing values get the most attention, because reversing the direction must not reverse
 * them.
 */
#include "library/track_rows.hpp"

#include "library/queue_item.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Lets a test name just the fields it cares about. Designated initialisers must follow the order
// of declaration, so a new field has to go where the existing calls still list theirs in order.
struct Made {
    std::string id;
    std::string title = "T";
    std::string artist = "Artist";
    std::optional<std::string> album_id = {};
    std::optional<std::uint32_t> disc = {};
    std::optional<std::uint32_t> number = {};
    std::optional<std::uint16_t> bpm = {};
};

Track track(Made made) {
    return Track{.id = std::move(made.id),
                 .title = std::move(made.title),
                 .artist = std::move(made.artist),
                 .albumId = std::move(made.album_id),
                 .track = made.number,
                 .discNumber = made.disc,
                 .bpm = made.bpm};
}

std::vector<std::string> sorted_ids(const std::vector<Track>& tracks, const Library& library,
                                    TrackSortKey key, bool descending,
                                    std::span<const std::string> words = {},
                                    const StringSet* only = nullptr) {
    const TrackIndex index(tracks);
    auto rows = track_row_keys(index, library, only, words, key);
    // Compared before the sort, so a difference shows in the keys themselves and not merely in the
    // final order.
    EXPECT_EQ(rows, track_row_keys(tracks, library, only, words, key)) << "both forms agree";
    sort_track_rows(rows, descending);
    std::vector<std::string> ids;
    // The index of a row is its place in tracks and not in rows, which keeps it right after
    // filtering and sorting.
    for (const TrackRowKey& row : rows) ids.emplace_back(tracks[row.index].id);
    return ids;
}

TEST(TrackRows, MissingValuesComeLastInBothDirections) {
    // A bpm of 0 counts as missing, so "zero" joins "none1" and "none2" at the end. There the
    // track number decides: 1, 1, then 2. The descending sort swaps "slow" and "fast" and leaves
    // those three as they are.
    const std::vector tracks{track({.id = "none2", .number = 2}),
                             track({.id = "zero", .number = 1, .bpm = 0}), track({.id = "fast", .bpm = 170}),
                             track({.id = "slow", .bpm = 90}), track({.id = "none1", .number = 1})};
    const Library library;
    EXPECT_THAT(sorted_ids(tracks, library, TrackSortKey::Bpm, false),
                ElementsAre("slow", "fast", "zero", "none1", "none2"));
    EXPECT_THAT(sorted_ids(tracks, library, TrackSortKey::Bpm, true),
                ElementsAre("fast", "slow", "zero", "none1", "none2"));

    auto played = tracks;
    // Now one track alone has a value. Of the rest, those with a track number come before "fast"
    // and "slow", which have none.
    played[0].lastPlayed = 5;
    EXPECT_THAT(sorted_ids(played, library, TrackSortKey::LastPlayed, true),
                ElementsAre("none2", "zero", "none1", "fast", "slow"));
}

TEST(TrackRows, EqualKeysKeepAlbumOrder) {
    // Three titles differ by case alone and so tie; artist, then track number, order them as a,
    // b1, b2 in both directions. A title of one space is a value, first when ascending, while an
    // empty title is missing and stays last.
    const std::vector tracks{track({.id = "b2", .title = "The intro", .artist = "B", .disc = 1, .number = 2}),
                             track({.id = "a", .title = "the Intro", .artist = "A"}),
                             track({.id = "b1", .title = "THE INTRO", .artist = "B", .disc = 1, .number = 1}),
                             track({.id = "blank", .title = " ", .artist = "A"}),
                             track({.id = "empty", .title = "", .artist = "A"})};
    const Library library;
    EXPECT_THAT(sorted_ids(tracks, library, TrackSortKey::Title, false),
                ElementsAre("blank", "a", "b1", "b2", "empty"));
    EXPECT_THAT(sorted_ids(tracks, library, TrackSortKey::Title, true),
                ElementsAre("a", "b1", "b2", "blank", "empty"));
}

TEST(TrackRows, YearsSortByTheFullDateAndFiltersSeeTheAlbum) {
    const auto dated = [](std::string id, std::optional<std::string> date, std::vector<std::string> labels) {
        // The dated albums all say 1999 as their year, so the date must be what separates May from
        // June. The album without a date sorts before both, by its year alone.
        return Album{.id = std::move(id), .labels = std::move(labels), .year = 1999, .date = std::move(date)};
    };
    const Library library =
        Library::from_albums({dated("june", "1999-06", {"Other"}), dated("may", "1999-05", {"Warp"}),
                              dated("year", std::nullopt, {})});
    const std::vector tracks{track({.id = "j", .album_id = "june"}), track({.id = "m", .album_id = "may"}),
                             track({.id = "y", .album_id = "year"}),
                             track({.id = "lost", .album_id = "gone"})};
    EXPECT_THAT(sorted_ids(tracks, library, TrackSortKey::Year, false), ElementsAre("y", "m", "j", "lost"));

    // Each word must match, but not in the same place: "warp" is a label of the album and "artist"
    // the track's own artist. The album of "j" has another label, so "m" alone remains.
    const std::vector<std::string> words{"warp", "artist"};
    EXPECT_THAT(sorted_ids(tracks, library, TrackSortKey::Year, false, words), ElementsAre("m"));
    // An empty set lets no track through, whereas the null pointer that sorted_ids passes by
    // default means no such filter.
    const StringSet none;
    EXPECT_THAT(sorted_ids(tracks, library, TrackSortKey::Title, false, {}, &none), IsEmpty());
    const StringSet some{"y", "j"};
    EXPECT_THAT(sorted_ids(tracks, library, TrackSortKey::Added, true, {}, &some), ElementsAre("j", "y"));
}

TEST(TrackRows, AnAlbumPlaysDiscByDisc) {
    // "1-1" has no disc number and still comes before disc 2, as do "a" and "b". Within that group
    // the numbered track leads, and those without a number follow by title.
    std::vector tracks{track({.id = "2-2", .disc = 2, .number = 2}),
                       track({.id = "2-1", .disc = 2, .number = 1}), track({.id = "b", .title = "b"}),
                       track({.id = "1-1", .number = 1}), track({.id = "a", .title = "A"})};
    sort_tracks_album_order(tracks);
    std::vector<std::string> ids;
    for (const Track& each : tracks) ids.emplace_back(each.id);
    EXPECT_THAT(ids, ElementsAre("1-1", "a", "b", "2-1", "2-2"));
}

TEST(TrackRows, AQueueEntryTakesWhatTheTrackLacksFromItsAlbum) {
    const Album album{.id = "al",
                      .name = "N",
                      .artist = "A",
                      .artist_id = "ar",
                      .artists = {{"ar", "A"}},
                      .labels = {"L"},
                      .catalog_num = "CAT1",
                      .rg_album_gain = -3.5F,
                      .rg_album_peak = 0.9F};
    // An empty artist and a bpm of 0 both count as lacking. The artist is filled from the album;
    // the bpm has nothing to fill it and ends up unset.
    Track bare = track({.id = "t", .artist = "", .bpm = 0});
    bare.replayGain = {.trackGain = -1.0F, .albumPeak = 0.5F};
    const QueueItem item = QueueItem::from_album_track(album, bare);
    EXPECT_EQ(item.artist, "A");
    EXPECT_THAT(item.artists, ElementsAre(ArtistRef{"ar", "A"}));
    EXPECT_EQ(item.bpm, std::nullopt);
    // Each value is merged by itself: track gain -1.0 from the track, album gain -3.5 from the
    // album, no track peak in either, and the track's own album peak 0.5 ahead of the album's 0.9.
    EXPECT_EQ(item.replay_gain, (ReplayGain{-1.0F, -3.5F, std::nullopt, 0.5F}));
    EXPECT_EQ(item.catalog_num, "CAT1");
    EXPECT_EQ(item.album_artist_id, "ar");

    // A track that names its own artist must not inherit the album's artist list, which would
    // credit A for a track by B.
    const QueueItem other = QueueItem::from_album_track(album, track({.id = "t", .artist = "B"}));
    EXPECT_EQ(other.artist, "B");
    EXPECT_THAT(other.artists, IsEmpty());
}

}  // namespace
}  // namespace vantor
