/*
 * Builds a TrackIndex from small hand-made track lists and checks what it answers: search texts,
 * fold keys, the tracks of an album, a track by its id and the tracks of an artist. Answers are
 * compared by position in the index's own tracks, so the order in which a test adds its tracks
 * decides the expected numbers. Some lists are made large so that the lookup tables have to grow
 * and probe past taken slots. Filing by artist is a separate step after construction, done by
 * tracks_by_artist or, for a single music library, by tracks_for_library. The last test covers the
 * helpers that collect starred ids and sort track pointers.
 */
#include "library/track_index.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The artist defaults to "X", which therefore turns up in the search text of tracks that name
// none: "again x  ".
Track track(std::string id, std::string title, std::string artist = "X") {
    return Track{.id = std::move(id), .title = std::move(title), .artist = std::move(artist)};
}

// Copies the ids out, so that a failed match prints readable text instead of pointers. The tracks
// pointed to must still be alive when this runs.
std::vector<std::string> ids(const std::vector<const Track*>& tracks) {
    std::vector<std::string> found;
    for (const Track* each : tracks) found.emplace_back(each->id);
    return found;
}

TEST(TrackIndex, KeepsOneSearchTextAndTheFoldKeysOfEachTrack) {
    // The title is Greek capitals with a sigma at the end of the word. Its lower case there is the
    // final form U+03C2, not U+03C3, which the expected texts below spell out. The doubled spaces
    // are deliberate too: the search text keeps them and the fold keys do not.
    auto full = track("2", "\u039f\u0394\u039f\u03a3  Song", "The  Artist");
    full.album = "Album \u2019s";
    full.set_remixer("R");
    full.albumId = "al";
    // The first and third track share the id "1", so that track_by_id has to choose; it gives the
    // later one, at position 2.
    const TrackIndex index({track("1", "Intro", "DJ A"), full, track("1", "Again")});

    std::string line;
    // A line is title, artist, album and remixer joined by single spaces. Album and remixer are
    // empty here, but their separators stay, hence the two spaces at the end.
    EXPECT_EQ(index.search_texts->line(0, line), "intro dj a  ");
    EXPECT_EQ(index.search_texts->line(1, line),
              "\u03bf\u03b4\u03bf\u03c2  song the  artist album \u2019s r");
    // A text that folding changes beyond its case is held apart; those after it are still found.
    EXPECT_EQ(index.search_texts->line(2, line), "again x  ");
    // The fold keys go further than the search text: the double space in the title becomes one,
    // and the curly apostrophe U+2019 in the album becomes a plain one.
    EXPECT_EQ(index.folds(1).title(), "\u03bf\u03b4\u03bf\u03c2 song");
    EXPECT_EQ(index.folds(1).artist(), "the artist");
    EXPECT_EQ(index.folds(1).album(), "album 's");
    EXPECT_EQ(index.folds(1).remixer(), "r");
    EXPECT_EQ(index.folds(0).album(), "");
    EXPECT_EQ(index.track_by_id("1"), &index.tracks[2]);
    EXPECT_THAT(index.tracks_of_album("al"), ElementsAre(1));
    EXPECT_FALSE(index.artists_indexed);
    // An index of an empty list still has search texts to dereference, with no lines in them.
    EXPECT_EQ(TrackIndex(std::vector<Track>{}).search_texts->size(), 0U);
}

TEST(TrackIndex, HoldsTheArtistAndAlbumThatTracksRepeatOnce) {
    // The tracks of each album lie apart, and enough albums that the table finding them grows.
    constexpr int albums = 300;
    std::vector<Track> tracks;
    // A track lies at round * 300 + album, so the three tracks of an album are 300 positions apart
    // and a repeat is never next to its first occurrence.
    for (int round = 0; round < 3; ++round) {
        for (int album = 0; album < albums; ++album) {
            Track& made =
                tracks.emplace_back(track(fmt::format("t{}", tracks.size()), fmt::format("Song {}", round),
                                          fmt::format("Artist {}", album % 7)));
            made.album = fmt::format("Album {}", album);
            // Sets a remixer on position 600 alone. That track must still share its artist and
            // album line with position 0, since the remixer is no part of the shared pair.
            if (round == 2 && album == 0) made.set_remixer("Mix");
        }
    }
    // The same artist and album texts split otherwise are another pair.
    tracks.push_back(track("split", "Song", "Artist 0 Album"));
    // Joined by a space, "Artist 0 Album" with "0" and "Artist 0" with "Album 0" both read "artist
    // 0 album 0". Telling pairs apart by the joined text alone would merge them.
    tracks.back().album = "0";
    const TrackIndex index(std::move(tracks));

    const TrackFoldTexts& texts = *index.fold_texts;
    // There are 300 distinct pairs from the loop, although just seven artists, and one more for
    // the split track.
    EXPECT_EQ(texts.shared().size(), albums + 1U);
    std::string line;
    // The positions are 0, 7, 307, 600, 899 and 900. Modulo 300 each maps to its album's first
    // track; 900, the split track, maps to 0, the very pair it must not share.
    for (const TrackPos position : {0U, 7U, albums + 7U, 2U * albums, 2U * albums + 299U, 3U * albums}) {
        const TrackFolds folds = index.folds(position);
        EXPECT_EQ(texts.shared_line(position) == texts.shared_line(position % albums),
                  position != 3U * albums)
            << position;
        // For position 899 the last branch gives round 2, album 299 and artist 299 % 7 = 5, so
        // "song 2|artist 5|album 299|".
        EXPECT_EQ(fmt::format("{}|{}|{}|{}", folds.title(), folds.artist(), folds.album(), folds.remixer()),
                  position == 3U * albums   ? "song|artist 0 album|0|"
                  : position == 2U * albums ? "song 2|artist 0|album 0|mix"
                                            : fmt::format("song {}|artist {}|album {}|", position / albums,
                                                          position % albums % 7, position % albums));
        // These texts fold by case alone, so the search text equals the four fold keys joined by
        // spaces.
        EXPECT_EQ(index.search_texts->line(position, line),
                  fmt::format("{} {} {} {}", folds.title(), folds.artist(), folds.album(), folds.remixer()));
    }
}

TEST(TrackIndex, PartsTheFoldKeysOfAnOverlongTagAsAnyOther) {
    // A part of 65,535 bytes or more is placed otherwise than the short ones beside it.
    const std::string long_title(70'000, 'a');
    auto overlong = track("2", long_title, "B");
    // The album sits exactly on the limit of 65,535 bytes and the title lies beyond it. The short
    // artist and remixer are mixed in among them, so a wrong start or length for either long part
    // would show in its neighbours.
    overlong.album = std::string(65'535, 'c');
    overlong.set_remixer("D");
    auto after = track("3", "Title", "Artist");
    after.album = "Album";
    const TrackIndex index({track("1", "Intro", "DJ A"), overlong, after});

    EXPECT_EQ(index.folds(1).title(), long_title);
    EXPECT_EQ(index.folds(1).artist(), "b");
    EXPECT_EQ(index.folds(1).album(), std::string(65'535, 'c'));
    EXPECT_EQ(index.folds(1).remixer(), "d");
    // The tracks before and after the overlong one must read as if it were not there.
    for (const TrackPos position : {0U, 2U}) {
        const TrackFolds folds = index.folds(position);
        EXPECT_EQ(fmt::format("{}|{}|{}|{}", folds.title(), folds.artist(), folds.album(), folds.remixer()),
                  position == 0 ? "intro|dj a||" : "title|artist|album|");
    }
}

TEST(TrackIndex, FindsTheTracksOfEachAlbumInTrackOrderWhereverTheyLie) {
    std::vector<Track> tracks;
    // An empty album id is a value that can be looked up. The word "none" stands for a track whose
    // albumId stays unset, so looking up "none" finds nothing while "" finds position 2.
    for (const char* album : {"b", "a", "", "b", "none", "a", "b"}) {
        Track& made = tracks.emplace_back(track(fmt::format("t{}", tracks.size()), "T"));
        if (std::string_view(album) != "none") made.albumId = album;
    }
    const TrackIndex index(std::move(tracks));

    EXPECT_THAT(index.tracks_of_album("b"), ElementsAre(0, 3, 6));
    EXPECT_THAT(index.tracks_of_album("a"), ElementsAre(1, 5));
    EXPECT_THAT(index.tracks_of_album(""), ElementsAre(2));
    EXPECT_THAT(index.tracks_of_album("none"), IsEmpty());
    EXPECT_THAT(index.tracks_of_album("c"), IsEmpty());

    // Enough albums that many share a first slot of the table, and the probes wrap around its end;
    // ids short and long, as servers give them.
    std::vector<Track> many;
    // Even albums get short ids such as "a2998", odd ones 22 digits padded with zeros, such as 1
    // written as "0000000000000000000001".
    const auto album_id = [](int album) {
        return album % 2 == 0 ? fmt::format("a{}", album) : fmt::format("{:022}", album);
    };
    for (int round = 0; round < 2; ++round) {
        for (int album = 0; album < 3000; ++album) {
            many.emplace_back(track(fmt::format("t{}", many.size()), "T")).albumId = album_id(album);
        }
    }
    const TrackIndex large(std::move(many));
    for (int album = 0; album < 3000; ++album) {
        // The second round repeats all the albums 3000 positions later, so album 5 is found at 5
        // and 3005. ASSERT stops at the first wrong album instead of reporting thousands.
        ASSERT_THAT(large.tracks_of_album(album_id(album)), ElementsAre(album, album + 3000)) << album;
    }
    // "a3000" has the form of the even ids but lies one step past the last one made, so a search
    // must end at a free slot without a match.
    EXPECT_THAT(large.tracks_of_album("a3000"), IsEmpty());
    EXPECT_THAT(large.tracks_of_album(""), IsEmpty());
    EXPECT_THAT(TrackIndex().tracks_of_album("a1"), IsEmpty());
}

TEST(TrackIndex, FindsEveryTrackByItsIdAmongMany) {
    // Enough ids that many share a first slot, and the probes wrap around the table's end.
    std::vector<Track> tracks;
    // The remainder makes id0 to id999 appear twice, at i and again at i + 4000; id1000 to id3999
    // appear once.
    for (int i = 0; i < 5000; ++i) tracks.push_back(track(fmt::format("id{}", i % 4000), "T"));
    const TrackIndex index(std::move(tracks));

    for (int i = 0; i < 4000; ++i) {
        const auto found = index.position_of(fmt::format("id{}", i));
        ASSERT_TRUE(found) << i;
        // A repeated id finds its last track.
        EXPECT_EQ(*found, i < 1000 ? i + 4000 : i);
    }
    EXPECT_EQ(index.track_by_id("id4000"), nullptr);
    EXPECT_EQ(index.track_by_id(""), nullptr);
    EXPECT_EQ(TrackIndex().track_by_id("id1"), nullptr);
}

TEST(TrackIndex, FilesTracksUnderEachCreditedArtistOnce) {
    const Library library;
    auto listed = track("2", "T", "A");
    // This credit has an artist id as well as a name, so the track is filed under both "ar1" and
    // "a".
    listed.artists = {{"ar1", "A"}};
    auto twice = track("3", "T", "Same");
    // Two credits without ids whose names differ by case alone fold to one key, and the track must
    // be listed under it once.
    twice.artists = {{"", "Same"}, {"", "SAME"}};
    // Copies share their credit, as the tracks of an album read together do, and are filed alike.
    TrackIndex index(
        {track("1", "T", "A feat. B"), listed, twice, twice, listed, track("6", "T", "A feat. B")});
    // Construction leaves the artists unfiled; by_artist is read below after this call has filled
    // it.
    tracks_by_artist(index, library);

    EXPECT_TRUE(index.artists_indexed);
    EXPECT_THAT(index.by_artist->find("a"), ElementsAre(0, 1, 4, 5));
    EXPECT_THAT(index.by_artist->find("b"), ElementsAre(0, 5));
    EXPECT_THAT(index.by_artist->find("ar1"), ElementsAre(1, 4));
    EXPECT_THAT(index.by_artist->find("same"), ElementsAre(2, 3));
    EXPECT_EQ(index.by_artist->size(), 4U);
    // The lookup through the index must give the same tracks in the same order as
    // tracks_of_artist, which gets the plain track list.
    EXPECT_EQ(ids(index.artist_tracks(library, "a")), ids(tracks_of_artist(index.tracks, library, "a")));
    EXPECT_THAT(ids(index.artist_tracks(library, "nobody")), IsEmpty());
}

TEST(TrackIndex, PicksTheTracksOfOneMusicLibrary) {
    Album first{.id = "al1", .library_id = 1};
    const Library library = Library::from_albums({first});
    auto own = track("own", "T");
    // The track's own library id wins over that of its album: it names library 2 while "al1" is in
    // library 1, and it is expected under 2 alone. The track by_album has no id of its own and
    // takes the album's, and "neither" has no tie to any library and is in no result.
    own.libraryId = 2;
    own.albumId = "al1";
    auto by_album = track("by_album", "T");
    by_album.albumId = "al1";
    const std::vector tracks{own, by_album, track("neither", "T")};

    EXPECT_THAT(tracks_for_library(tracks, library, 2).tracks, ElementsAre(own));
    const TrackIndex first_library = tracks_for_library(tracks, library, 1);
    EXPECT_THAT(first_library.tracks, ElementsAre(by_album));
    // Unlike a plainly constructed index, the one returned here already has its artists filed.
    EXPECT_TRUE(first_library.artists_indexed);
}

TEST(TrackIndex, StarredIdsAndTopTracks) {
    auto starred = track("s", "T");
    // An empty date still counts as starred for the sort: this track comes before the one with 50
    // plays below.
    starred.set_starred("");
    auto loved = track("s", "Zebra");
    loved.set_starred("2024-01-01T00:00:00Z");
    auto played = track("p", "apple");
    played.playCount = 50;
    auto zebra = track("z", "Zebra");
    auto apple = track("a", "apple");
    // Two starred tracks share the id "s", which the result holds once.
    EXPECT_THAT(starred_track_ids(std::vector{starred, loved, played}), testing::UnorderedElementsAre("s"));

    std::vector<const Track*> refs{&apple, &zebra, &played, &starred};
    sort_track_refs(refs);
    // Starred comes first, then the played track. The last two have neither, and Zebra precedes
    // apple although refs lists apple first, so such ties are not left in input order.
    EXPECT_THAT(ids(refs), ElementsAre("s", "p", "z", "a"));
}

}  // namespace
}  // namespace vantor
