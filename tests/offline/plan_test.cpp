/*
 * Checks which files the store should hold and what happens when that changes. Tests fill the
 * index with targets and listed files, then plan, release or prepare a run, and compare the ids
 * whose files are still on disk. A file stays while any target wants it. The library's loaded flag
 * matters throughout: without a track list, a track's absence proves nothing. No server is
 * involved, as the tests stop short of downloading.
 */
#include "kept_files.hpp"
#include "offline/keep_changes.hpp"
#include "offline/sync_run.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

Album album(std::string id, std::vector<std::string> labels = {}, std::optional<std::uint32_t> library = 1) {
    Album made;
    made.id = std::move(id);
    made.name = "Album " + made.id;
    made.labels = std::move(labels);
    made.library_id = library;
    return made;
}

std::vector<std::string> ids_of(const std::vector<Track>& tracks) {
    std::vector<std::string> ids;
    for (const Track& track : tracks) ids.emplace_back(track.id);
    return ids;
}

class Plan : public testing::Test {
  protected:
    void SetUp() override {
        // The labels of a1 and a3 differ in case and spacing but fold to the same key, "warp
        // records". a2 belongs to another music library. t5 has no album, so only a playlist can
        // want it.
        albums = {album("a1", {"Warp Records"}), album("a2", {}, 2), album("a3", {"  WARP   records "})};
        tracks = {test::song("t1", "a1"), test::song("t2", "a1"), test::song("t3", "a2"),
                  test::song("t4", "a3"), test::song("t5", std::nullopt)};
    }

    // Built from the lists as they are at the call, so call it again after changing either of
    // them.
    OfflineLibrary whole() const { return {albums, tracks, true}; }

    // Puts the target straight into the index in memory, so that nothing is planned or saved
    // before the step under test.
    void keep(KeepKind kind, std::string id) {
        store->with([&](OfflineStore& s) { s.index.kept.push_back({kind, id}); });
    }
    void keep_playlist(std::string id, std::vector<Track> list) {
        store->with([&](OfflineStore& s) {
            s.index.kept.push_back({KeepKind::Playlist, id});
            s.index.playlists.emplace(id, KeptPlaylist{{.id = id, .name = "List"}, std::move(list)});
        });
    }
    /// Every track of the library on disk, listed.
    void download_all() {
        store->with([&](OfflineStore& s) {
            for (const Track& track : tracks) test::keep_file(s, track);
        });
    }
    std::vector<std::string> on_disk() {
        return store->with([](const OfflineStore& s) { return test::files_on_disk(s); });
    }

    const test::TempHome home;
    std::shared_ptr<SharedOfflineStore> store = std::make_shared<SharedOfflineStore>(OfflineStore::open("k"));
    std::vector<Album> albums;
    std::vector<Track> tracks;
};

// A user who chose one music library still keeps the other library's albums.
TEST_F(Plan, ReleasingATargetKeepsEveryFileThatAnotherTargetWants) {
    keep(KeepKind::Album, "a1");
    keep(KeepKind::Album, "a2");
    keep_playlist("p", {tracks[0], tracks[4]});
    download_all();

    // t5 stays wanted by nothing and goes, as does t4, which no target ever wanted. t1 was in the
    // playlist too, but a1 still holds it.
    const auto released = release_offline_target(*store, {KeepKind::Playlist, "p"}, whole(), {}, {});
    ASSERT_TRUE(released);
    EXPECT_THAT(on_disk(), ElementsAre("t1", "t2", "t3"));
    EXPECT_FALSE(released->downloads_owed);
    EXPECT_EQ(released->plan.kept,
              (std::vector<KeepTarget>{{KeepKind::Album, "a1"}, {KeepKind::Album, "a2"}}));
    EXPECT_THAT(released->plan.files, testing::SizeIs(3));
}

// Without the track list (its cache deleted, no sync yet) no file counts as unwanted by its absence.
TEST_F(Plan, UntilTheTrackListIsLoadedOnlyAReleasedTargetsOwnFilesGo) {
    keep(KeepKind::Album, "a1");
    keep(KeepKind::Album, "a2");
    keep(KeepKind::Label, "warp records");
    keep_playlist("p", {tracks[1]});
    download_all();
    const OfflineLibrary unloaded{albums, {}, false};

    // There is no track list to consult, so it is the album id stored in the index entry that ties
    // t3 to a2.
    ASSERT_TRUE(release_offline_target(*store, {KeepKind::Album, "a2"}, unloaded, {}, {}));
    EXPECT_THAT(on_disk(), ElementsAre("t1", "t2", "t4", "t5"));
    // The label still holds a1, and the playlist t2.
    ASSERT_TRUE(release_offline_target(*store, {KeepKind::Album, "a1"}, unloaded, {}, {}));
    EXPECT_THAT(on_disk(), ElementsAre("t1", "t2", "t4", "t5"));
    // t1 and t4 lose their last holder, while the playlist keeps t2. t5 belongs to no released
    // target, so it must wait until the list is loaded.
    ASSERT_TRUE(release_offline_target(*store, {KeepKind::Label, "warp records"}, unloaded, {}, {}));
    EXPECT_THAT(on_disk(), ElementsAre("t2", "t5"));

    SyncInputs inputs{.library = unloaded, .store = store};
    ASSERT_TRUE(prepare_offline_sync(inputs));
    EXPECT_THAT(on_disk(), ElementsAre("t2", "t5"));
    inputs.library = whole();
    ASSERT_TRUE(prepare_offline_sync(inputs));
    EXPECT_THAT(on_disk(), ElementsAre("t2"));
}

// A run that was superseded while it waited for the store must not act on what it planned from.
TEST_F(Plan, ACancelledRunLeavesTheStoreAlone) {
    download_all();
    // Nothing is kept here, so a run that went ahead would delete all five files. Finding them
    // there, and no index written, shows that the flag was heeded first.
    SyncInputs inputs{.library = whole(), .store = store};
    inputs.cancel.cancel();
    EXPECT_FALSE(prepare_offline_sync(inputs));
    EXPECT_THAT(on_disk(), ElementsAre("t1", "t2", "t3", "t4", "t5"));
    EXPECT_FALSE(std::filesystem::exists(store->with([](OfflineStore& s) { return s.dir / "index.json"; })));
}

TEST_F(Plan, WantsAlbumsLabelsByFoldKeyAndPlaylistsEachTrackOnce) {
    keep(KeepKind::Label, "warp records");
    keep_playlist("p", {tracks[0], tracks[2], tracks[2]});
    // Passed as a span of one, it stands in for the stored playlist with the same id: t3 is no
    // longer wanted and t5 now is.
    const KeptPlaylist fresher{{.id = "p", .name = "List"}, {tracks[4]}};
    store->with([&](const OfflineStore& s) {
        EXPECT_THAT(wanted_tracks(s, whole(), {}), UnorderedElementsAre("t1", "t2", "t3", "t4"));
        EXPECT_THAT(wanted_tracks(s, whole(), {&fresher, 1}), UnorderedElementsAre("t1", "t2", "t4", "t5"));
        EXPECT_THAT(ids_of(download_plan(s, whole(), {}).missing), ElementsAre("t1", "t2", "t3", "t4"));
    });

    // The label's new release arrives with the next library.
    albums.push_back(album("a9", {"WARP RECORDS"}));
    tracks.push_back(test::song("t9", "a9"));
    store->with([&](const OfflineStore& s) { EXPECT_TRUE(wanted_tracks(s, whole(), {}).contains("t9")); });

    // So does a track of a loaded album that the track list doesn't have yet.
    const std::vector<Track> loaded{test::song("t8", "a1")};
    store->with([&](const OfflineStore& s) {
        EXPECT_TRUE(wanted_tracks(s, {albums, tracks, true, loaded}, {}).contains("t8"));
    });
}

TEST_F(Plan, DownloadsWhatHasNoGoodFileAndRemovesWhatNothingWants) {
    keep(KeepKind::Album, "a1");
    keep(KeepKind::Album, "a3");
    tracks[0].size = 10;
    tracks[1].size = 10;
    tracks[3].suffix = "opus";
    tracks[3].size = 99;
    download_all();
    store->with([&](OfflineStore& s) {
        // t1 and t2 fail for different reasons. The recorded source size of t2, 11, no longer
        // matches the library's 10, and the 9 bytes listed for t1 do not match the 10 on disk. t4
        // has 10 bytes against a source of 99, which is fine because a transcode is compared by
        // its source size.
        s.index.files.at("t2").source_size = 11;  // the server's copy changed since
        test::keep_file(s, tracks[0], 10);
        s.index.files.at("t1").bytes = 9;
        DownloadPlan plan = download_plan(s, whole(), {});
        EXPECT_THAT(ids_of(plan.missing), ElementsAre("t1", "t2"));  // t4 is transcoded: its size differs
        EXPECT_THAT(plan.remove, ElementsAre("t3", "t5"));
        // A listed length of zero counts as no good file either.
        s.index.files.at("t1").bytes = 0;
        EXPECT_THAT(ids_of(download_plan(s, whole(), {}).missing), ElementsAre("t1", "t2"));

        s.index.kept.clear();
        plan = download_plan(s, whole(), {});
        EXPECT_THAT(plan.missing, IsEmpty());
        EXPECT_THAT(plan.remove, ElementsAre("t1", "t2", "t3", "t4", "t5"));
    });
}

TEST_F(Plan, RemovingDeletesOnlyFilesInsideTheStore) {
    download_all();
    test::put_file(home / "precious.flac", "music");
    store->with([&](OfflineStore& s) {
        // The name leads out of the store to a real file, and the listed 5 bytes match the length
        // of "music". A check of sizes would let it pass, so only the check of the path can spare
        // it.
        s.index.files.at("t1").name = "../../../../../../precious.flac";
        s.index.files.at("t1").bytes = 5;
        std::filesystem::remove(s.files_dir() / "t2.flac");
        const std::vector<std::string> ids{"t1", "t2", "t3", "unknown"};
        // Counts the entries taken out of the index, not the files deleted: t1's file is left
        // alone and t2's was already gone, yet both count. The unknown id does not.
        EXPECT_EQ(remove_kept_files(s, ids), 3U);
        EXPECT_THAT(test::files_on_disk(s), ElementsAre("t4", "t5"));
        EXPECT_EQ(OfflineStore::open("k").index.files.size(), 2U);
    });
    EXPECT_EQ(test::file_bytes(home / "precious.flac"), "music");
}

TEST_F(Plan, TheKeepPlanListsWantedAndQueuedFilesThatArePresent) {
    keep(KeepKind::Album, "a1");
    keep_playlist("p", {tracks[4]});
    download_all();
    const std::vector<std::string> queue{"t3", "t3", "missing"};
    store->with([&](OfflineStore& s) {
        s.plays = {{"t1", 1}, {"t2", 2}};
        // The four files are t1 and t2 from the album, t5 from the playlist and t3 from the queue,
        // once. "missing" has no file, and nothing asks for t4.
        const OfflinePlan plan = offline_keep_plan(s, whole(), queue);
        EXPECT_THAT(plan.files, testing::SizeIs(4));
        EXPECT_EQ(plan.files.at("t3"), s.files_dir() / "t3.flac");
        // Covers all five listed files of 10 bytes, t4 included, not just the four in the plan.
        EXPECT_EQ(plan.kept_bytes, 50U);
        EXPECT_EQ(plan.unsent_plays, 2U);
        EXPECT_EQ(plan.playlists.at("p").tracks, std::vector<Track>{tracks[4]});
        EXPECT_TRUE(plan.keeps({KeepKind::Playlist, "p"}));
    });
}

TEST_F(Plan, KeepingWritesATargetOnceAndEstimatesTheDownload) {
    const KeepTarget target{KeepKind::Album, "a1"};
    ASSERT_TRUE(keep_offline_target(*store, target, std::nullopt, whole(), {}));
    const auto written =
        std::filesystem::last_write_time(store->with([](OfflineStore& s) { return s.dir; }) / "index.json");
    // Keeping the same target again must neither list it twice nor rewrite the index, which the
    // unchanged file time shows.
    const auto again = keep_offline_target(*store, target, std::nullopt, whole(), {});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kept, std::vector<KeepTarget>{target});
    EXPECT_EQ(
        std::filesystem::last_write_time(store->with([](OfflineStore& s) { return s.dir; }) / "index.json"),
        written);

    // The id inside the given playlist wins over the one in the target.
    const auto playlist =
        keep_offline_target(*store, {KeepKind::Playlist, "ignored"},
                            KeptPlaylist{{.id = "p", .name = "List"}, {tracks[0]}}, whole(), {});
    ASSERT_TRUE(playlist);
    EXPECT_TRUE(playlist->keeps({KeepKind::Playlist, "p"}));
    EXPECT_EQ(OfflineStore::open("k").index.playlists.size(), 1U);

    std::vector<Track> sized(4, test::song("x", "a"));
    sized[0].size = 1000;
    sized[1].size = 0;
    sized[1].bitRate = 320;
    sized[1].duration = 10;
    sized[2].size = 0;
    sized[2].bitRate = 320;
    // The first track counts its 1000 bytes. The second has size 0, taken as unknown, so it is
    // estimated: 320 kbit/s for 10 seconds is 400,000 bytes. The last two lack a duration or a bit
    // rate and are counted as unknown.
    EXPECT_EQ(estimate_download(sized), (DownloadEstimate{4, 1000 + 400'000, 2}));
}

TEST_F(Plan, AFailedSaveOnReleaseDeletesNothing) {
    keep(KeepKind::Album, "a1");
    download_all();
    const Path dir = store->with([](OfflineStore& s) { return s.dir; });
    // A directory in the place of the index file makes the save fail.
    std::filesystem::create_directories(dir / "index.json");
    store = std::make_shared<SharedOfflineStore>(OfflineStore::open("k"));
    store->with([&](OfflineStore& s) {
        s.index.kept = {{KeepKind::Album, "a1"}};
        for (const Track& track : tracks) test::keep_file(s, track);
    });
    const auto released = release_offline_target(*store, {KeepKind::Album, "a1"}, whole(), {}, {});
    ASSERT_FALSE(released);
    // The index must be saved before any file is deleted. In the other order, a failed save would
    // leave an index on disk that names files already gone.
    EXPECT_THAT(on_disk(), ElementsAre("t1", "t2", "t3", "t4", "t5"));
}

}  // namespace
}  // namespace vantor
