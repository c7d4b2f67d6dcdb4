/*
 * Checks that a library changed by one record, or taught an artist by newly read tracks, reads the
 * same as one indexed afresh from the changed lists. Small libraries are built from plain albums
 * and tracks, changed through functions that return a new library or nothing, and then compared
 * table by table with a fresh index. Other tests make sure that earlier libraries keep their
 * content and that a change without effect gives nothing. The last one stops a full build that
 * runs on another thread.
 */
#include "library/library_load.hpp"

#include "library/fold_key.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <functional>
#include <future>
#include <thread>

namespace vantor {
namespace {

// The time of adding follows from the year, 1998 giving 1,998,000, so albums with different years
// also differ in when they were added.
Album album(std::string id, std::string name, std::string artist, std::string label, std::string genre,
            std::uint16_t year) {
    return Album{.id = std::move(id),
                 .name = std::move(name),
                 .artist = std::move(artist),
                 .labels = {std::move(label)},
                 .genres = {std::move(genre)},
                 .year = year,
                 .added = year * 1000};
}

// Leaves the credit as plain text, with no list of artists. A null album id makes a track that
// belongs to no album.
Track track(std::string id, std::string title, std::string artist, std::optional<std::string> album_id) {
    return Track{
        .id = std::move(id), .title = std::move(title), .artist = std::move(artist), .albumId = album_id};
}

/// Two labels, a shared artist, a track without an album, favourites, and an id given to two tracks
/// of which only the first is a favourite.
LoadedLibrary fixture() {
    std::vector<Album> albums = {album("a1", "First Light", "Ana Lund", "Field", "Ambient", 1998),
                                 album("a2", "Second Sight", "Ana Lund & Bo Kim", "Field", "Techno", 2004),
                                 album("a3", "Third Way", "Bo Kim", "Grove", "Ambient", 2011)};
    albums[1].starred = true;
    // The counts and ratings start above zero, so a play has to add to what is there: 4 becomes 5
    // here, and 7 becomes 8 for the track t4.
    albums[2].rating = 3;
    albums[2].play_count = 4;
    // The id t3 stands at positions 2 and 5, on different albums.
    std::vector<Track> tracks = {
        track("t1", "Dawn", "Ana Lund", "a1"),    track("t2", "Noon", "Ana Lund feat. Cy", "a1"),
        track("t3", "Dusk", "Bo Kim", "a2"),      track("t4", "Night", "Ana Lund & Bo Kim", "a3"),
        track("t5", "Loose", "Cy", std::nullopt), track("t3", "Dusk (Again)", "Bo Kim", "a3")};
    tracks[1].set_starred("2024-01-02T03:04:05Z");
    // An empty time still marks the track as a favourite.
    tracks[2].set_starred("");
    tracks[3].playCount = 7;
    tracks[3].rating = 2;
    return build_loaded_library(std::move(albums), std::move(tracks));
}

// `line` is working space that each call is handed again, so each result is copied into a string
// of its own before the next call.
std::vector<std::string> lines(const TrackSearchTexts& texts) {
    std::vector<std::string> all;
    std::string line;
    for (std::size_t i = 0; i < texts.size(); ++i) all.emplace_back(texts.line(i, line));
    return all;
}

std::vector<std::string> lines(const TrackFoldTexts& texts) {
    std::vector<std::string> all;
    std::string line;
    for (std::size_t i = 0; i < texts.size(); ++i) all.emplace_back(texts.joined(i, line));
    return all;
}

/// Whether `changed` reads as `fresh` through everything built from the library and its tracks.
void expect_reads_alike(const LoadedLibrary& changed, const LoadedLibrary& fresh) {
    const TrackIndex& a = changed.tracks;
    const TrackIndex& b = fresh.tracks;
    EXPECT_EQ(a.tracks, b.tracks);
    EXPECT_EQ(lines(*a.search_texts), lines(*b.search_texts));
    EXPECT_EQ(lines(*a.fold_texts), lines(*b.fold_texts));
    for (TrackPos i = 0; i < a.tracks.size(); ++i) {
        EXPECT_EQ(a.folds(i).artist(), b.folds(i).artist());
        EXPECT_EQ(a.folds(i).album(), b.folds(i).album());
        // Found among the index's own tracks, not the ones it was made from.
        const auto found = a.position_of(a.tracks[i].id);
        ASSERT_TRUE(found);
        EXPECT_EQ(&a.tracks[*found], a.track_by_id(a.tracks[i].id));
        EXPECT_EQ(found, b.position_of(b.tracks[i].id));
    }
    // The tables are held through pointers and compared by content, as the two libraries may well
    // hold separate ones.
    EXPECT_EQ(*a.by_artist, *b.by_artist);
    EXPECT_EQ(*a.by_album, *b.by_album);
    EXPECT_EQ(a.artists_indexed, b.artists_indexed);
    EXPECT_EQ(changed.starred_tracks, fresh.starred_tracks);

    EXPECT_TRUE(*changed.shelves == *fresh.shelves);

    const AlbumKeyTable& keys = *changed.album_keys;
    const AlbumKeyTable& made = *fresh.album_keys;
    // The loop below reads both tables by the same index, so unequal sizes have to end the
    // comparison here.
    ASSERT_EQ(keys.size(), made.size());
    for (AlbumIndex i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].title, made[i].title);
        EXPECT_EQ(keys[i].artist, made[i].artist);
        EXPECT_TRUE(std::ranges::equal(keys[i].artist_names, made[i].artist_names));
        EXPECT_EQ(keys.artist_rank(i), made.artist_rank(i));
    }
    // Runs from 0 up to TitleOnly, so a ranking placed after that one would not be compared.
    for (int ranking = 0; ranking <= static_cast<int>(AlbumKeyTable::Ranking::TitleOnly); ++ranking) {
        for (const bool descending : {false, true}) {
            const auto order = static_cast<AlbumKeyTable::Ranking>(ranking);
            const auto ranked = keys.ranked(changed.library, order, descending);
            const auto expected = made.ranked(fresh.library, order, descending);
            EXPECT_TRUE(std::ranges::equal(ranked, expected)) << ranking << descending;
        }
    }
    // Looked up by the lower-case key, though the fixture writes the genre as "Ambient".
    EXPECT_TRUE(std::ranges::equal(keys.with_genre("ambient"), made.with_genre("ambient")));

    EXPECT_TRUE(std::ranges::equal(changed.track_keys->albums(), fresh.track_keys->albums()));
    EXPECT_EQ(lines(changed.track_keys->texts()), lines(fresh.track_keys->texts()));
    for (TrackPos i = 0; i < changed.tracks.tracks.size(); ++i)
        EXPECT_EQ(changed.track_keys->other_artists(i), fresh.track_keys->other_artists(i));
}

TEST(OneRecordChange, ReadsAsTheLibraryIndexedAgainFromTheChangedLists) {
    using Change = std::function<std::optional<LoadedLibrary>(const LoadedLibrary&)>;
    using Check = std::function<void(const LoadedLibrary&)>;
    const auto track_at = [](const LoadedLibrary& loaded, std::size_t i) -> const Track& {
        return loaded.tracks.tracks[i];
    };
    const auto album_at = [](const LoadedLibrary& loaded, std::size_t i) -> const Album& {
        return loaded.library.albums[i];
    };
    // Each case names a change and a check of the records it should touch. For example, t4 is at
    // position 3 and lies on a3 at position 2, so one play raises the track from 7 to 8 and the
    // album from 4 to 5, and both take 500 as the time last played.
    const struct {
        const char* what;
        Change change;
        Check check;
    } cases[] = {
        {"a play of a track on an album", [](auto& from) { return with_play_counted(from, "t4", 500); },
         [&](auto& now) {
             EXPECT_EQ(track_at(now, 3).playCount, 8U);
             EXPECT_EQ(track_at(now, 3).lastPlayed, 500);
             EXPECT_EQ(album_at(now, 2).play_count, 5U);
             EXPECT_EQ(album_at(now, 2).last_played, 500);
         }},
        {"a play of a track without an album", [](auto& from) { return with_play_counted(from, "t5", 9); },
         [&](auto& now) {
             EXPECT_EQ(track_at(now, 4).playCount, 1U);
             // The last album keeps its 4 plays, as a track without an album must not be counted
             // on one.
             EXPECT_EQ(album_at(now, 2).play_count, 4U);
         }},
        {"a star for a track", [](auto& from) { return with_track_marked(from, "t1", true, std::nullopt); },
         [&](auto& now) { EXPECT_TRUE(now.starred_tracks.contains("t1")); }},
        {"a star taken from a track",
         [](auto& from) { return with_track_marked(from, "t2", false, std::nullopt); },
         [&](auto& now) { EXPECT_FALSE(now.starred_tracks.contains("t2")); }},
        // The id's first track stays a favourite; the last, which the id finds, becomes one and back.
        {"a star for the last track of a repeated id, and one taken from it",
         [](auto& from) {
             // Both marks go to position 5. The set of favourites must still hold t3 afterwards,
             // because the track at position 2 keeps its star, so taking the star off one track
             // can't simply drop the id.
             auto starred = with_track_marked(from, "t3", true, std::nullopt);
             return with_track_marked(*starred, "t3", false, std::nullopt);
         },
         [&](auto& now) {
             EXPECT_FALSE(track_at(now, 5).is_starred());
             EXPECT_TRUE(now.starred_tracks.contains("t3"));
         }},
        {"a rating for a track", [](auto& from) { return with_track_marked(from, "t4", std::nullopt, 5); },
         [&](auto& now) { EXPECT_EQ(track_at(now, 3).rating, 5); }},
        {"a star and a rating for an album",
         [](auto& from) { return with_album_marked(from, "a1", true, 4); },
         [&](auto& now) {
             EXPECT_TRUE(album_at(now, 0).starred);
             EXPECT_EQ(album_at(now, 0).rating, 4);
         }},
        {"a star taken from an album",
         [](auto& from) { return with_album_marked(from, "a2", false, std::nullopt); },
         [&](auto& now) { EXPECT_FALSE(album_at(now, 1).starred); }},
    };
    // Shared by all cases. The change functions leave it as it is, so the order of the cases does
    // not matter.
    const LoadedLibrary from = fixture();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        const auto changed = each.change(from);
        ASSERT_TRUE(changed.has_value());
        each.check(*changed);
        // The fresh index is made from the changed lists themselves, so this finds tables that
        // were not brought up to date. A wrong value in the lists would pass here, which is why
        // each case has a check of its own.
        expect_reads_alike(*changed, index_library(changed->library, changed->tracks.tracks));
    }
}

TEST(OneRecordChange, EachLibraryShowsTheChangesBeforeItAndLeavesTheOneBeforeAsItWas) {
    // Enough tracks and albums that changes fall both in one stretch of a list and in stretches apart.
    std::vector<Album> albums = {album("a1", "One", "Ana", "Field", "Ambient", 2001),
                                 album("a2", "Two", "Bo", "Grove", "Techno", 2002)};
    // Starting at 2 makes the number in the id the album's position, so x2050 is at 2050 among
    // 2,100 albums.
    for (int i = 2; i < 2100; ++i) {
        albums.push_back(
            album(fmt::format("x{}", i), fmt::format("Album {}", i), "Cy", "Grove", "Dub", 1990));
    }
    std::vector<Track> tracks;
    // Odd tracks lie on a1 and even ones on a2, so plays of t5 and t2001 both count on the first
    // album.
    for (int i = 0; i < 2500; ++i) {
        tracks.push_back(track(fmt::format("t{}", i), fmt::format("Song {}", i), i % 2 ? "Ana" : "Bo",
                               i % 2 ? "a1" : "a2"));
    }
    // Moves the last track, t2499, from a1 to an album far down the list, so that its play changes
    // a distant stretch.
    tracks.back().albumId = "x2050";
    std::vector<LoadedLibrary> made;
    made.push_back(build_loaded_library(std::move(albums), std::move(tracks)));
    // The new library is a value of its own before it is added, so the vector may move its
    // elements while growing without harm to the call that read `made.back()`.
    const auto next = [&](std::optional<LoadedLibrary> changed) {
        ASSERT_TRUE(changed.has_value());
        made.push_back(*std::move(changed));
    };
    // The order matters: the n-th change makes made[n], and the checks below use these numbers.
    // The star for t5 shows from library 1 on, and its play from library 5 on.
    next(with_track_marked(made.back(), "t5", true, std::nullopt));
    next(with_play_counted(made.back(), "t2001", 77));
    next(with_track_marked(made.back(), "t6", std::nullopt, 4));
    next(with_album_marked(made.back(), "a2", std::nullopt, 2));
    next(with_play_counted(made.back(), "t5", 78));
    next(with_album_marked(made.back(), "x1500", true, std::nullopt));
    next(with_play_counted(made.back(), "t2499", 79));

    // What each library holds, read after all were made.
    const auto& tracks_of = [&](std::size_t i) -> const TrackList& { return made[i].tracks.tracks; };
    const auto& albums_of = [&](std::size_t i) -> const AlbumList& { return made[i].library.albums; };
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tracks_of(i)[5].is_starred(), i >= 1);
        EXPECT_EQ(made[i].starred_tracks.contains("t5"), i >= 1);
        EXPECT_EQ(tracks_of(i)[5].playCount, i >= 5 ? 1U : 0U);
        EXPECT_EQ(tracks_of(i)[2001].playCount, i >= 2 ? 1U : 0U);
        EXPECT_EQ(tracks_of(i)[2001].lastPlayed, i >= 2 ? 77 : 0);
        // The first two plays are of tracks on the first album, the last of one on the album at 2050.
        EXPECT_EQ(albums_of(i)[0].play_count, (i >= 2 ? 1U : 0U) + (i >= 5 ? 1U : 0U));
        // The time moves with the later play: 0 at first, 77 from the play of t2001 in library 2,
        // and 78 from that of t5 in library 5.
        EXPECT_EQ(albums_of(i)[0].last_played, i >= 5 ? 78 : i >= 2 ? 77 : 0);
        EXPECT_EQ(albums_of(i)[2050].play_count, i >= 7 ? 1U : 0U);
        EXPECT_EQ(albums_of(i)[2050].last_played, i >= 7 ? 79 : 0);
        EXPECT_EQ(tracks_of(i)[2499].playCount, i >= 7 ? 1U : 0U);
        EXPECT_EQ(tracks_of(i)[6].rating, i >= 3 ? 4 : 0);
        EXPECT_EQ(albums_of(i)[1].rating, i >= 4 ? 2 : 0);
        EXPECT_EQ(albums_of(i)[1500].starred, i >= 6);
        // Every other track and album is the one first read.
        for (const std::size_t other : {0, 4, 7, 1023, 1024, 2000, 2498}) {
            EXPECT_EQ(tracks_of(i)[other], tracks_of(0)[other]) << other;
        }
        for (const std::size_t other : {2, 1023, 1024, 1499, 1501, 2047, 2048, 2049, 2099}) {
            EXPECT_EQ(albums_of(i)[other], albums_of(0)[other]) << other;
        }
        // Until an album of theirs changes, the stretches of albums are those first read, not copies.
        EXPECT_EQ(&albums_of(i)[1024] == &albums_of(0)[1024], i < 6);
        // The star for x1500 in library 6 gives the stretch around 1024 a new copy but leaves this
        // one shared. Only the play on x2050 in library 7 replaces it.
        EXPECT_EQ(&albums_of(i)[2048] == &albums_of(0)[2048], i < 7);
        // The addresses are compared because a lookup by id has to lead to this library's own
        // record, not to the one in an earlier library.
        EXPECT_EQ(made[i].tracks.track_by_id("t2001"), &tracks_of(i)[2001]);
        EXPECT_EQ(made[i].library.album_by_id("x1500"), &albums_of(i)[1500]);
        EXPECT_EQ(made[i].library.album_by_id("x2050"), &albums_of(i)[2050]);
    }
    // Compares the last library after all seven changes, where slips that add up from one change
    // to the next would show.
    expect_reads_alike(made.back(),
                       index_library(made.back().library, made.back().tracks.tracks.to_vector()));
}

TEST(TrackArtists, ReadAsTheLibraryIndexedAgainWithWhatTheyTaughtIt) {
    // The pair's credit splits in two until a track lists the pair as one act: then the pair's own
    // album and its track are theirs as well, though neither learns anyone.
    const LoadedLibrary from =
        build_loaded_library({album("a1", "One", "Ana", "Field", "Ambient", 2001),
                              album("a2", "Two", "Mo & Jo", "Grove", "Techno", 2002)},
                             {track("t1", "Duet", "Mo & Jo", "a2"), track("t2", "Solo", "Ana", "a1")});
    // This track lies on a1 but is not in the library's own list. It serves only to teach that "Mo
    // & Jo" is one act with the id mj.
    Track guest = track("t3", "Guest", "Mo & Jo", "a1");
    guest.artists = std::vector<ArtistRef>{{"mj", "Mo & Jo"}};
    // A track whose credit teaches nothing new gives no new library.
    EXPECT_FALSE(with_track_artists(from, std::vector{from.tracks.tracks[1]}));

    const auto changed = with_track_artists(from, std::vector{guest});
    ASSERT_TRUE(changed.has_value());
    EXPECT_THAT(changed->library.albums[0].collaborators, testing::ElementsAre(ArtistRef{"mj", "Mo & Jo"}));
    // The pair is found on the first album as a collaborator and on the second through its own
    // credit.
    EXPECT_THAT(changed->library.albums_for_key(fold_key("Mo & Jo")), testing::ElementsAre(0, 1));
    // Position 0 is the duet, whose credit gave only the name. It is found by the id that the
    // guest track taught.
    EXPECT_THAT(changed->tracks.by_artist->find("mj"), testing::ElementsAre(0));
    expect_reads_alike(*changed, index_library(changed->library, changed->tracks.tracks));
    // The comparison above does not look at the library's own artist and search tables, so these
    // are checked against a build from the changed albums. That build is given the learnt artists,
    // so it too knows the pair as one act.
    const Library fresh = Library::build(changed->library.albums.to_vector(), *changed->library.artists);
    EXPECT_EQ(*changed->library.by_artist, *fresh.by_artist);
    EXPECT_EQ(*changed->library.search_texts, *fresh.search_texts);

    // The library before is as it was.
    EXPECT_THAT(from.library.albums[0].collaborators, testing::IsEmpty());
    EXPECT_THAT(from.tracks.by_artist->find("mj"), testing::IsEmpty());
    EXPECT_TRUE(from.library.albums_for_key(fold_key("Mo & Jo")).empty());
}

TEST(OneRecordChange, NothingForAnUnknownIdOrWhatIsAlreadySo) {
    const LoadedLibrary from = fixture();
    EXPECT_FALSE(with_play_counted(from, "missing", 1));
    EXPECT_FALSE(with_track_marked(from, "missing", true, 3));
    // The second track already has its star, and below t4 already has the rating 2. A value left
    // out asks for no change, so nothing remains to be done.
    EXPECT_FALSE(with_track_marked(from, "t2", true, std::nullopt));
    EXPECT_FALSE(with_track_marked(from, "t4", std::nullopt, 2));
    EXPECT_FALSE(with_album_marked(from, "missing", true, 1));
    // Both values are given here and both already hold: a2 is starred, and its rating was never
    // set, which is 0.
    EXPECT_FALSE(with_album_marked(from, "a2", true, 0));
}

TEST(LibraryBuild, AStopAtAnyPointGivesNothingAndNoStopGivesTheWholeLibrary) {
    const LoadedLibrary whole = fixture();
    // Builds again from the lists of `whole`, which must stay intact for the comparison below.
    // With a stop flag the build gives an optional, empty when it was stopped.
    const auto rebuilt = [&](const CancelFlag& stop) {
        return build_loaded_library(
            whole.library.albums, std::vector<Track>(whole.tracks.tracks.begin(), whole.tracks.tracks.end()),
            stop);
    };
    const auto built = rebuilt(CancelFlag());
    ASSERT_TRUE(built);
    expect_reads_alike(*built, whole);
    const CancelFlag before;
    before.cancel();
    EXPECT_EQ(rebuilt(before), std::nullopt);

    // Big enough to take a while at each step.
    std::vector<Album> albums;
    // Makes 3,000 albums with 10 tracks each, 30,000 tracks in all, spread over 700 album artists,
    // 90 labels and the years 1960 to 2019.
    std::vector<Track> tracks;
    for (int i = 0; i < 3'000; ++i) {
        albums.push_back(album(fmt::format("a{}", i), fmt::format("Album {}", i),
                               fmt::format("Artist {}", i % 700), fmt::format("Label {}", i % 90), "Ambient",
                               static_cast<std::uint16_t>(1960 + i % 60)));
        for (int n = 0; n < 10; ++n)
            tracks.push_back(track(fmt::format("t{}-{}", i, n), fmt::format("Title {}", n),
                                   fmt::format("Artist {} feat. Guest {}", i % 700, n),
                                   fmt::format("a{}", i)));
    }
    // The waits run from none to 60 milliseconds, so the stop can fall in different steps of the
    // build. The lists have to be large enough for the build to outlast the longest wait, or it
    // would end with a library.
    for (const auto after : {std::chrono::microseconds(0), std::chrono::microseconds(2'000),
                             std::chrono::microseconds(20'000), std::chrono::microseconds(60'000)}) {
        const CancelFlag partway;
        // The build reads the flag and the lists by reference. `get` waits for its end, so the
        // flag of this round is not destroyed while still in use.
        auto build =
            std::async(std::launch::async, [&] { return build_loaded_library(albums, tracks, partway); });
        std::this_thread::sleep_for(after);
        partway.cancel();
        EXPECT_EQ(build.get(), std::nullopt) << after.count() << " µs in";
    }
}

}  // namespace
}  // namespace vantor
