/*
 * Checks the lookups that choose between what the server lists, what has been loaded and what was
 * kept for offline use. All inputs are built in memory, with no store or server. A loaded entry
 * holds either tracks or an error text, and the cases turn on which of the two it is and on
 * whether the server is reachable.
 */
#include "kept_files.hpp"
#include "offline/offline_lookups.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;

std::vector<std::string> ids_of(const std::vector<Track>& tracks) {
    std::vector<std::string> ids;
    for (const Track& track : tracks) ids.emplace_back(track.id);
    return ids;
}

TEST(OfflineLookups, TheTracksBeyondTheListAreTheLoadedAlbumsOnesItLacksEachOnce) {
    const TrackIndex list(std::vector<Track>{test::song("t1", "a"), test::song("t2", "a")});
    StringMap<LoadedTracks> loaded;
    loaded.emplace("a",
                   std::vector<Track>{test::song("t2", "a"), test::song("t3", "a"), test::song("t3", "a")});
    loaded.emplace("b", std::string("network error"));
    loaded.emplace("c", std::vector<Track>{test::song("t3", "c"), test::song("t4", "c")});
    // t2 is already in the list, and t3 turns up three times over two albums but counts once.
    // Album b holds an error instead of tracks and adds nothing.
    EXPECT_THAT(ids_of(tracks_beyond(list, loaded)), testing::UnorderedElementsAre("t3", "t4"));
    EXPECT_TRUE(tracks_beyond(TrackIndex(std::vector<Track>{}), {}).empty());
}

TEST(OfflineLookups, AKeptPlaylistStaysFoundAndPlayableWhileTheServerIsAway) {
    const std::vector<PlaylistSummary> server{{.id = "listed", .name = "Listed"}};
    StringMap<KeptPlaylist> kept;
    kept.emplace("kept", KeptPlaylist{{.id = "kept", .name = "Kept"}, {test::song("k1", "a")}});
    kept.emplace("listed", KeptPlaylist{{.id = "listed", .name = "Old name"}, {test::song("old", "a")}});
    StringMap<LoadedTracks> loaded;
    loaded.emplace("kept", std::string("server returned HTTP 500"));
    loaded.emplace("listed", std::vector<Track>{test::song("new", "a")});

    // The two differ in the last flag and in the server's list, which is empty offline. Kept
    // copies answer only offline; online the load error is shown.
    const PlaylistSources online{server, loaded, kept, true};
    const PlaylistSources offline{{}, loaded, kept, false};
    EXPECT_EQ(playlist_summary(online, "kept"), std::nullopt);
    EXPECT_EQ(playlist_summary(offline, "kept")->name, "Kept");
    EXPECT_EQ(playlist_summary(online, "listed")->name, "Listed");
    EXPECT_EQ(playlist_tracks(online, "kept"), LoadedTracks(std::string("server returned HTTP 500")));
    EXPECT_EQ(playlist_tracks(offline, "kept"), LoadedTracks(kept.at("kept").tracks));
    EXPECT_EQ(playlist_tracks(online, "nowhere"), std::nullopt);

    const std::vector<KeepTarget> targets{{KeepKind::Album, "a"},
                                          {KeepKind::Playlist, "listed"},
                                          {KeepKind::Playlist, "kept"},
                                          {KeepKind::Playlist, "gone"}};
    // The album is no playlist, and "gone" has neither loaded nor kept tracks, so four targets
    // give two entries. "listed" takes its newer data, while "kept" falls back on its copy because
    // its load failed.
    const auto snapshot = kept_playlists_snapshot(online, targets);
    ASSERT_EQ(snapshot.size(), 2U);
    EXPECT_EQ(snapshot[0].summary.name, "Listed");
    EXPECT_THAT(ids_of(snapshot[0].tracks), ElementsAre("new"));
    EXPECT_EQ(snapshot[1], kept.at("kept"));
}

}  // namespace
}  // namespace vantor
