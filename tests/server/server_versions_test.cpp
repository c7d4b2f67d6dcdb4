// What differs between the server releases a listener may run, each against the stand-in behaving
// as that release's source does.

#include "library/library.hpp"
#include "server/library_sync.hpp"
#include "server/native_sessions.hpp"
#include "server/server_version.hpp"
#include "server/subsonic_reply.hpp"
#include "support/server/printers.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

#include <filesystem>

namespace vantor {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

const auto demo_password = [](const std::string&) -> Result<std::string> { return std::string("demo"); };

/// The oldest and newest supported, every release between where a behaviour changed, and two
/// before the oldest, whose records and listings the player can't read.
const char* const every_version[] = {"0.52", "0.54",   "0.55", "0.57",   "0.58",
                                     "0.60", "0.60.2", "0.61", "0.63.2", "next"};

bool supported(std::string_view version) {
    return version != "0.52" && version != "0.54";
}

std::string first_song_id(NdSession& session) {
    const auto albums = fetch_library_albums(session, CancelFlag{});
    if (!albums || !*albums || (*albums)->empty()) return {};
    const auto songs = session.subsonic_client().get_album((*albums)->front().id);
    return songs && !songs->empty() ? std::string(songs->front().id) : std::string();
}

TEST(ServerVersions, ReadsTheReleaseEachBuildNamesAndRefusesOnlyAnOlderOne) {
    struct Case {
        std::string text;
        std::optional<ServerVersion> version;
        bool accepted;
    };
    const Case cases[] = {
        {"0.63.2 (3a9d1b7)", ServerVersion{0, 63, 2}, true},
        {"0.55.0", ServerVersion{0, 55, 0}, true},
        {"v0.60.2", ServerVersion{0, 60, 2}, true},
        // A build between releases names the last one before it; a packager may add a suffix.
        {"0.63.2-SNAPSHOT (5f0c2e1)", ServerVersion{0, 63, 2}, true},
        {"0.63.3-SNAPSHOT (5f0c2e1)", ServerVersion{0, 63, 3}, true},
        {"0.61.1-r2 (source_archive)", ServerVersion{0, 61, 1}, true},
        {"0.58.0+ds1", ServerVersion{0, 58, 0}, true},
        {"0.54.5 (e1f2a3b)", ServerVersion{0, 54, 5}, false},
        {"0.9.10", ServerVersion{0, 9, 10}, false},
        // Builds that name no release are let through; a server that names nothing is refused.
        {"dev", std::nullopt, true},
        {"master (9ed35cb)", std::nullopt, true},
        {"0.0.0-SNAPSHOT (9ed35cb)", std::nullopt, true},
        {"master-SNAPSHOT (source_archive)", std::nullopt, true},
        {"0.60", std::nullopt, true},
        {"", std::nullopt, false},
    };
    for (const Case& item : cases) {
        const ServerRelease release{item.text, parse_server_version(item.text)};
        EXPECT_EQ(release.version, item.version) << item.text;
        EXPECT_EQ(check_supported(release).has_value(), item.accepted) << item.text;
    }
    EXPECT_EQ(check_supported({"0.54.5 (e1f2a3b)", ServerVersion{0, 54, 5}}).error().text(),
              "Navidrome 0.54.5 is too old: vantor needs 0.55.0 or newer");
}

TEST(ServerVersions, SyncsEverySupportedReleaseAndWritesNothingOfAnOlderOne) {
    for (const char* version : every_version) {
        SCOPED_TRACE(version);
        const test::StandIn server({"--reference", "30:120:3", "--server-version", version});
        const test::TempDir dir;
        const SyncFiles files{dir / "library.json", dir / "tracks.json"};
        NativeSessions sessions;
        const CancelFlag cancel;
        auto outcome = library_sync_task(sessions, server.url(), "demo", demo_password, cancel, files);
        if (!supported(version)) {
            const auto* failed = std::get_if<LibrarySyncOutcome::Failed>(&outcome.value);
            ASSERT_NE(failed, nullptr);
            EXPECT_EQ(failed->text,
                      fmt::format("Navidrome {}.0 is too old: vantor needs 0.55.0 or newer", version));
            EXPECT_FALSE(std::filesystem::exists(files.library));
            EXPECT_TRUE(server.requests_to("/api/album").empty()) << "nothing listed";
            continue;
        }
        auto* synced = std::get_if<LibrarySyncOutcome::Synced>(&outcome.value);
        ASSERT_NE(synced, nullptr);
        EXPECT_EQ(synced->albums.size(), 30U);
        // A server holds several libraries from 0.58; before, the one, which offers no choice.
        const auto libraries = libraries_in(synced->albums);
        const bool one_library = std::string_view(version) == "0.55" || std::string_view(version) == "0.57";
        EXPECT_EQ(libraries.size(), one_library ? 1U : 2U);
        // Only the code after 0.63.2 gives an album the loudness its songs hold most often; before,
        // its songs' own values are all there is.
        const auto with_loudness = std::ranges::count_if(
            synced->albums, [](const Album& album) { return album.rg_album_gain.has_value(); });
        EXPECT_EQ(with_loudness > 0, std::string_view(version) == "next");
        auto tracks = sync_library_tracks(synced->session, cancel, files);
        ASSERT_TRUE(tracks);
        ASSERT_TRUE(*tracks);
        EXPECT_EQ((*tracks)->size(), 120U);
        // Releases before 0.57 write a song without loudness tags as 0 dB with a peak of 0, and
        // before 0.63 an unknown bit depth as 0: neither is a value the song has.
        std::size_t untagged = 0;
        for (const Track& track : **tracks) {
            EXPECT_EQ(track.replayGain.trackGain.has_value(), track.replayGain.trackPeak.has_value())
                << track.id;
            EXPECT_NE(track.bitDepth, std::uint8_t{0}) << track.id;
            untagged += track.replayGain.trackGain ? 0 : 1;
        }
        EXPECT_GT(untagged, 0U);
        EXPECT_LT(untagged, 120U);
    }
}

TEST(ServerVersions, NotAllowedIsNoFailedSignInOnAnyRelease) {
    for (const char* version : every_version) {
        if (!supported(version)) continue;
        SCOPED_TRACE(version);
        const test::StandIn server({"--reference", "4:8:1", "--server-version", version});
        auto guest = navidrome_login(server.url(), "guest", "guest");
        ASSERT_TRUE(guest) << guest.error().text();
        const auto scan = guest->subsonic_client().start_scan();
        ASSERT_FALSE(scan);
        EXPECT_EQ(scan.error(), ServerError::not_allowed());
        EXPECT_EQ(scan.error().text(), "this account isn't allowed to do that");

        // Another user's playlist: the owner says so on every release, "readonly" only from 0.60.2.
        auto demo = navidrome_login(server.url(), "demo", "demo");
        ASSERT_TRUE(demo);
        const auto created = demo->subsonic_client().create_playlist("Theirs", {});
        ASSERT_TRUE(created && *created);
        ASSERT_TRUE(demo->subsonic_client().call("updatePlaylist",
                                                 {{"playlistId", (*created)->id}, {"public", "true"}}));
        const auto listed = guest->subsonic_client().get_playlists();
        ASSERT_TRUE(listed);
        ASSERT_EQ(listed->size(), 1U);
        EXPECT_TRUE(listed->front().readonly);
        EXPECT_EQ(listed->front().owner, "demo");
        const auto added = guest->subsonic_client().call(
            "updatePlaylist", {{"playlistId", (*created)->id}, {"songIdToAdd", "x"}});
        ASSERT_FALSE(added);
        const auto moved = guest->move_playlist_track((*created)->id, 1, 1);
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().kind, ServerError::NotAllowed);
    }
}

// A smart playlist is read-only on every release. From 0.60.2 the Subsonic listing says so itself,
// and the sync asks the native listing for smart playlists only of an older release.
TEST(ServerVersions, TheSyncTellsASmartPlaylistOnEveryReleaseAskingTheNativeListingOnlyOfAnOlderOne) {
    for (const char* version : every_version) {
        if (!supported(version)) continue;
        SCOPED_TRACE(version);
        const test::StandIn server({"--reference", "4:8:1", "--server-version", version});
        auto demo = navidrome_login(server.url(), "demo", "demo");
        ASSERT_TRUE(demo);
        const std::string song = first_song_id(*demo);
        const auto smart = demo->subsonic_client().create_playlist("Most played", {song});
        const auto own = demo->subsonic_client().create_playlist("Mine", {song});
        ASSERT_TRUE(smart && *smart && own && *own);
        server.steer_ids("smart", {(*smart)->id});

        const test::TempDir dir;
        NativeSessions sessions;
        auto outcome = library_sync_task(sessions, server.url(), "demo", demo_password, CancelFlag{},
                                         {dir / "library.json", dir / "tracks.json"});
        auto* synced = std::get_if<LibrarySyncOutcome::Synced>(&outcome.value);
        ASSERT_NE(synced, nullptr);
        ASSERT_TRUE(synced->playlists.list);
        const auto& listed = *synced->playlists.list;
        const auto find = [&](const std::string& id) {
            return std::ranges::find(listed, id, &PlaylistSummary::id);
        };
        ASSERT_NE(find((*smart)->id), listed.end());
        ASSERT_NE(find((*own)->id), listed.end());
        EXPECT_TRUE(find((*smart)->id)->readonly);
        EXPECT_FALSE(find((*own)->id)->readonly);
        const std::string_view release(version);
        const bool told = release != "0.55" && release != "0.57" && release != "0.58" && release != "0.60";
        EXPECT_EQ(server.requests_to("/api/playlist").size(), told ? 0U : 1U);
    }
}

// Every release shows an administrator every user's playlists, private ones too, and lets them edit
// any; the player offers another's as read-only, as the newer releases mark it.
TEST(ServerVersions, AnAdministratorSeesAnotherUsersPrivatePlaylistAsReadOnly) {
    for (const char* version : every_version) {
        if (!supported(version)) continue;
        SCOPED_TRACE(version);
        const test::StandIn server({"--reference", "4:8:1", "--server-version", version});
        auto guest = navidrome_login(server.url(), "guest", "guest");
        auto demo = navidrome_login(server.url(), "demo", "demo");
        ASSERT_TRUE(guest && demo);
        const auto created = guest->subsonic_client().create_playlist("Guest's own", {});
        ASSERT_TRUE(created && *created);
        const std::string id = (*created)->id;
        const auto listed = demo->subsonic_client().get_playlists();
        ASSERT_TRUE(listed);
        ASSERT_EQ(listed->size(), 1U);
        EXPECT_EQ(listed->front().id, id);
        EXPECT_TRUE(listed->front().readonly);
        EXPECT_TRUE(demo->subsonic_client().call(
            "updatePlaylist", {{"playlistId", id}, {"songIdToAdd", first_song_id(*demo)}}));
        EXPECT_EQ(guest->subsonic_client().get_playlist(id).value().size(), 1U);
    }
}

// Each release words the native refusal of a playlist edit otherwise: an internal error with the
// refusal's text up to 0.63.2, then 403 or 409. The player reads every one as not allowed.
TEST(ServerVersions, ARefusedPlaylistEditIsNotAllowedOnEveryRelease) {
    for (const char* version : every_version) {
        if (!supported(version)) continue;
        SCOPED_TRACE(version);
        const test::StandIn server({"--reference", "4:8:1", "--server-version", version});
        auto demo = navidrome_login(server.url(), "demo", "demo");
        auto guest = navidrome_login(server.url(), "guest", "guest");
        ASSERT_TRUE(demo && guest);
        const std::string song = first_song_id(*demo);
        const auto smart = demo->subsonic_client().create_playlist("Most played", {song, song});
        const auto shared = demo->subsonic_client().create_playlist("Shared", {song, song});
        ASSERT_TRUE(smart && *smart && shared && *shared);
        server.steer_ids("smart", {(*smart)->id});
        ASSERT_TRUE(demo->subsonic_client().call("updatePlaylist",
                                                 {{"playlistId", (*shared)->id}, {"public", "true"}}));
        const ServerResult<void> refused[] = {
            demo->move_playlist_track((*smart)->id, 1, 2),
            demo->remove_playlist_row((*smart)->id, 1),
            guest->move_playlist_track((*shared)->id, 1, 2),
            guest->remove_playlist_row((*shared)->id, 1),
        };
        for (const auto& edit : refused) {
            ASSERT_FALSE(edit);
            EXPECT_EQ(edit.error(), ServerError::not_allowed()) << edit.error().text();
        }
        EXPECT_EQ(demo->subsonic_client().get_playlist((*shared)->id).value().size(), 2U);
    }
}

// A scan that finds a song's file gone keeps its record, marked missing, on every release: the
// library sync leaves it out, but one played or starred before the next sync is still looked up.
TEST(ServerVersions, ASongWhoseFileAScanFoundGoneIsStillKnownButSendsNoAudio) {
    for (const char* version : every_version) {
        if (!supported(version)) continue;
        SCOPED_TRACE(version);
        const test::StandIn server({"--reference", "4:8:1", "--server-version", version});
        auto demo = navidrome_login(server.url(), "demo", "demo");
        ASSERT_TRUE(demo);
        const std::string song = first_song_id(*demo);
        server.steer_ids("missing", {song});
        const SubsonicClient client = demo->subsonic_client();
        EXPECT_TRUE(client.call("getSong", {{"id", song}}));
        EXPECT_TRUE(client.call("star", {{"id", song}}));
        EXPECT_TRUE(client.call("scrobble", {{"id", song}, {"submission", "true"}}));
        const auto streamed =
            get_response_body(client.method_url("stream", {{"id", song}, {"format", "raw"}}));
        ASSERT_TRUE(streamed);
        EXPECT_EQ(media_reply_failure(*streamed), "the track's file is missing on the server");
        const auto unknown =
            get_response_body(client.method_url("stream", {{"id", "gone"}, {"format", "raw"}}));
        ASSERT_TRUE(unknown);
        EXPECT_EQ(media_reply_failure(*unknown), "the server no longer has this track");
    }
}

// From 0.58 the scan status says more of the last scan (its type, how long it ran, its error);
// the player reads whether one runs and when the last one ended the same on every release.
TEST(ServerVersions, FollowsAScanWhateverTheStatusTellsOfIt) {
    for (const char* version : {"0.55", "0.57", "0.58", "next"}) {
        SCOPED_TRACE(version);
        const test::StandIn server({"--reference", "4:8:1", "--server-version", version});
        auto demo = navidrome_login(server.url(), "demo", "demo");
        ASSERT_TRUE(demo) << demo.error().text();
        const SubsonicClient client = demo->subsonic_client();
        const auto before = client.get_last_scan();
        ASSERT_TRUE(before && *before);
        EXPECT_EQ(client.get_scan_status(), false);
        const auto said = get_response_body(client.method_url("getScanStatus"));
        ASSERT_TRUE(said);
        EXPECT_THAT(*said, Not(HasSubstr("scanType")));

        ASSERT_TRUE(client.start_scan());
        EXPECT_EQ(client.get_scan_status(), true);
        const auto during = client.get_last_scan();
        ASSERT_TRUE(during);
        EXPECT_EQ(*during, std::nullopt);
        const auto running = get_response_body(client.method_url("getScanStatus"));
        ASSERT_TRUE(running);
        const bool detailed = std::string_view(version) >= "0.58";
        EXPECT_EQ(running->find(R"("scanType":"quick")") != std::string::npos, detailed);
        EXPECT_EQ(running->find(R"("elapsedTime":)") != std::string::npos, detailed);
    }
}

TEST(ServerVersions, ASignInWaitsAsLongAsTheServerAsksThenGoesOn) {
    struct Case {
        ServerError refusal;
        std::chrono::seconds waited;
        std::optional<std::chrono::seconds> wait;
    };
    ServerError limited = ServerError::http(429);
    limited.retry_after_s = 20;
    ServerError soon = limited;
    soon.retry_after_s = 0;
    const Case cases[] = {
        {limited, 0s, 20s},
        {limited, 40s, 20s},
        {limited, 41s, std::nullopt},
        {soon, 0s, 1s},
        {ServerError::http(429), 0s, std::nullopt},
        {ServerError::http(500), 0s, std::nullopt},
    };
    for (const Case& item : cases) EXPECT_EQ(sign_in_retry_wait(item.refusal, item.waited), item.wait);

    // Another program here used up the sign-ins: the server says to wait a second.
    const test::StandIn server({"--reference", "4:8:1"});
    server.fault(R"({"path": "/auth/login", "action": "status", "status": 429,
                     "body": "Too Many Requests", "headers": {"Retry-After": "1"}})");
    NativeSessions sessions;
    std::vector<std::chrono::seconds> notices;
    sessions.set_wait_notice([&](std::chrono::seconds wait) { notices.push_back(wait); });
    const auto password = []() -> ServerResult<std::string> { return std::string("demo"); };
    const auto opened = sessions.open(server.url(), "demo", password);
    ASSERT_TRUE(opened) << opened.error().text();
    EXPECT_THAT(notices, testing::ElementsAre(1s, 0s));
    EXPECT_EQ(server.requests_to("/auth/login").size(), 2U);
}

}  // namespace
}  // namespace vantor
