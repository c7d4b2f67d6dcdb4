/*
 * Checks the sync that copies a music server's albums, playlists and tracks into cache files,
 * against a local test server with 1,200 albums and 2,500 songs. library_sync_task signs in, lists
 * the albums and gives an outcome: Synced, which holds the session, or Failed, which holds a text
 * for the user. sync_library_tracks needs that session, so it comes second. Many tests compare the
 * files on disk before and after, since a failed or cancelled pass must leave the caches as they
 * were. Smaller tests cover the art stamps, which tell whose cover may be stale, and the parsing
 * of two response headers.
 */
#include "server/library_sync.hpp"

#include "base/system_words.hpp"
#include "library/cache_files.hpp"
#include "server/art/art_cache.hpp"
#include "server/native_listing.hpp"
#include "support/server/printers.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

#include <future>
#include <set>

namespace vantor {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Answers with the test server's password; the tests of a failed sign-in pass a lookup of their
// own.
const auto demo_password = [](const std::string&) -> Result<std::string> { return std::string("demo"); };

// Each test gets its own directory and cancel flag, while the server is shared. Several tests
// compare the names of the files in dir, so a helper that left a file there would break them.
class LibrarySync : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Each test signs in afresh, as a new run of the program does, so the suite signs in more
        // often than the server allows one address.
        server = new test::StandIn({"--reference", "1200:2500:5", "--login-limit", "100"});
    }
    static void TearDownTestSuite() { delete server; }
    void SetUp() override { server->reset(); }

    // Runs the first half of a sync: sign-in, albums and playlists. The tracks take a second call
    // with the session from the outcome.
    LibrarySyncOutcome sync_albums(PasswordLookup password = demo_password) const {
        return library_sync_task(server->url(), "demo", password, cancel, files);
    }

    // Declared before files, which builds its paths from it: members are initialised in the order
    // of their declaration.
    const test::TempDir dir;
    const SyncFiles files{dir / "library.json", dir / "tracks.json"};
    const CancelFlag cancel;
    static inline test::StandIn* server = nullptr;
};

TEST_F(LibrarySync, MirrorsTheWholeLibraryWithOneSignIn) {
    auto outcome = sync_albums();
    // The streamed text is evaluated just when the assertion fails, so reading Failed doesn't
    // throw after a success.
    ASSERT_TRUE(std::holds_alternative<LibrarySyncOutcome::Synced>(outcome.value))
        << std::get<LibrarySyncOutcome::Failed>(outcome.value).text;
    auto& synced = std::get<LibrarySyncOutcome::Synced>(outcome.value);
    EXPECT_EQ(synced.albums.size(), 1200U);
    EXPECT_EQ(load_library_cache(files.library), synced.albums);
    ASSERT_TRUE(synced.playlists.list);

    const auto tracks = sync_library_tracks(synced.session, cancel, files);
    ASSERT_TRUE(tracks) << tracks.error().text();
    // There are two layers: the outer result tells a failure, and the inner optional is empty when
    // the pass was cancelled.
    ASSERT_TRUE(*tracks);
    EXPECT_EQ((*tracks)->size(), 2500U);
    EXPECT_EQ(load_tracks_cache(files.tracks), **tracks);
    // The server's mistagged files (a bpm of 250000) read as having no bpm, and fail nothing.
    EXPECT_TRUE(std::ranges::none_of(**tracks, [](const Track& t) { return t.bpm > 1000; }));

    // The track pass goes on with the album pass's session instead of signing in again.
    EXPECT_EQ(server->requests_to("/auth/login").size(), 1U);
    // Albums come in pages of 500, so 1,200 take three requests (500, 500, 200). Songs come in
    // pages of 1,000, so 2,500 take three as well (1,000, 1,000, 500).
    const auto pages = server->requests_to("/api/");
    // The albums' pages, then the songs' pages.
    ASSERT_EQ(pages.size(), 3U + 3U);
    // The bounds count from zero and the end is exclusive: the second album page covers positions
    // 500 to 999.
    EXPECT_EQ(pages[1].param("_start"), "500");
    EXPECT_EQ(pages[1].param("_end"), "1000");
    EXPECT_EQ(pages[3].path, "/api/song");
    EXPECT_EQ(pages[3].param("_end"), "1000");
    EXPECT_EQ(pages[3].param("missing"), "false");
    // Each page goes with the token that the one before it refreshed, over one connection.
    for (std::size_t i = 1; i < pages.size(); ++i) {
        // The chain also runs from the albums' last page to the songs' first, at i = 3, so the
        // refreshed token must travel inside the session from one pass to the next.
        EXPECT_EQ(pages[i].headers.at("x-nd-authorization"),
                  "Bearer " + pages[i - 1].response_headers.at("x-nd-authorization"));
        EXPECT_EQ(pages[i].port, pages[0].port);
    }
}

// A resync of an unchanged library writes neither cache again: each stays the file it was.
TEST_F(LibrarySync, AResyncThatBringsTheSameLibraryLeavesTheCachesAsTheyWere) {
    const auto sync_both = [&] {
        auto outcome = sync_albums();
        ASSERT_TRUE(std::holds_alternative<LibrarySyncOutcome::Synced>(outcome.value));
        const auto tracks =
            sync_library_tracks(std::get<LibrarySyncOutcome::Synced>(outcome.value).session, cancel, files);
        ASSERT_TRUE(tracks && *tracks);
    };
    // Compares file stamps and not contents, because writing the same bytes again would go
    // unnoticed in a comparison of contents.
    const auto written = [&] {
        return std::pair(test::file_stamp(files.library), test::file_stamp(files.tracks));
    };
    sync_both();
    const auto first = written();
    // Two empty stamps would compare equal, so both files must exist before the second pass.
    ASSERT_TRUE(first.first && first.second);
    sync_both();
    EXPECT_EQ(written(), first);
    EXPECT_EQ(load_tracks_cache(files.tracks)->size(), 2500U);
}

TEST_F(LibrarySync, KeepsOneRecordPerTrackWhenAScanShiftsThePagesAndReadsAnyStoredRating) {
    auto outcome = sync_albums();
    auto& synced = std::get<LibrarySyncOutcome::Synced>(outcome.value);
    const auto before = sync_library_tracks(synced.session, cancel, files);
    ASSERT_TRUE(before && *before);
    // Another client stores ratings that this one never sends; every listing returns them.
    const std::string rated((*before)->at(3).id);
    // Both ratings lie outside 0 to 5. The sync must read them as 0, as checked below for the
    // album and the track, and not fail the listing over them.
    ASSERT_TRUE(synced.client.call("setRating", {{"id", rated}, {"rating", "9"}}));
    ASSERT_TRUE(synced.client.call("setRating", {{"id", synced.albums.at(2).id}, {"rating", "-1"}}));

    // The listing goes by id; a scan adds the first track while the second page is asked for, so
    // the pages after it shift by one.
    const std::string added((*before)->front().id);
    // Hides the first track from the listing, which leaves 2,499, until the scan below brings it
    // back.
    server->steer_ids("unscanned", {added});
    // This replaces the outcome that synced refers to, so the lines below take the new session
    // from the outcome itself.
    outcome = sync_albums();
    ASSERT_TRUE(std::holds_alternative<LibrarySyncOutcome::Synced>(outcome.value))
        << std::get<LibrarySyncOutcome::Failed>(outcome.value).text;
    EXPECT_EQ(std::get<LibrarySyncOutcome::Synced>(outcome.value).albums.at(2).rating, 0);
    // Call the tracks t0 to t2499, with t0 hidden. Page one holds t1 to t1000. The scan then puts
    // t0 in front, so page two (positions 1000 to 1999) starts with t1000 again, and page three
    // ends with t2499. The server has sent 2,500 records for 2,499 tracks: t1000 twice and t0 not
    // at all.
    server->fault(R"({"path": "/api/song", "skip": 1, "action": "scan"})");
    const auto shifted =
        sync_library_tracks(std::get<LibrarySyncOutcome::Synced>(outcome.value).session, cancel, files);
    ASSERT_TRUE(shifted) << shifted.error().text();
    ASSERT_TRUE(*shifted);
    std::set<std::string> ids;
    for (const Track& track : **shifted) ids.emplace(track.id);
    // A set drops duplicates, so equal sizes prove that no id is in the list twice.
    EXPECT_EQ(ids.size(), (*shifted)->size());
    EXPECT_EQ((*shifted)->size(), 2499U);
    EXPECT_FALSE(ids.contains(added));
    EXPECT_EQ(load_tracks_cache(files.tracks)->size(), 2499U);
    // The track rated 9 has to be in the list still, with its rating read as 0.
    const auto found = std::ranges::find(**shifted, rated, &Track::id);
    ASSERT_NE(found, (*shifted)->end());
    EXPECT_EQ(found->rating, 0);

    // The next sync brings the track that the shift skipped.
    const auto after =
        sync_library_tracks(std::get<LibrarySyncOutcome::Synced>(outcome.value).session, cancel, files);
    ASSERT_TRUE(after && *after);
    EXPECT_EQ((*after)->size(), 2500U);
}

TEST_F(LibrarySync, AsksAgainForAKeptCoverOnlyWhenItsAlbumChanged) {
    // Released servers send the placeholder of an album without art to be kept for ten years.
    const SyncFiles with_art{files.library, files.tracks, dir / "art-stamps.json"};
    ArtCache covers(dir.path());
    const auto resync = [&] {
        auto outcome = library_sync_task(server->url(), "demo", demo_password, cancel, with_art);
        auto synced = std::get<LibrarySyncOutcome::Synced>(std::move(outcome.value));
        // The sync just reports whose art may have changed. Dropping the kept covers is the
        // caller's part, and without it the next fetch would return the old picture.
        for (const std::string& id : synced.art.changed) covers.forget_key(id);
        return synced;
    };
    const auto cover_requests = [&] { return server->requests_to("/rest/getCoverArt").size(); };
    auto synced = resync();
    // The first sync has no earlier stamps to compare with, so it puts no cover in doubt.
    EXPECT_TRUE(synced.art.changed.empty());
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(covers.fetch(synced.client, synced.albums[i].id, 300));
    ASSERT_EQ(cover_requests(), 3U);

    synced = resync();
    EXPECT_TRUE(synced.art.changed.empty());
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(covers.fetch(synced.client, synced.albums[i].id, 300));
    // Nothing was forgotten, so the three fetches were answered from the kept covers and the count
    // stays at 3.
    EXPECT_EQ(cover_requests(), 3U);

    // A scan found a change to the second album: its cover is asked for once more, and only once.
    server->steer_ids("touch-albums", {synced.albums[1].id});
    synced = resync();
    EXPECT_THAT(synced.art.changed, testing::ElementsAre(synced.albums[1].id));
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(covers.fetch(synced.client, synced.albums[i].id, 300));
    // 3 + 1: the touched album's cover went to the server again, and the other two did not.
    EXPECT_EQ(cover_requests(), 4U);
    // The sync before this one stored the new stamp, so a change is reported once and not on every
    // later sync.
    EXPECT_TRUE(resync().art.changed.empty());
}

TEST(ArtStamps, DoubtOnlyACoverWhoseAlbumSaysSomethingNew) {
    const ArtStamps before{{"a", "1"}, {"b", "1"}, {"gone", "1"}};
    // "a" has kept its stamp, while "b" went from "1" to "2" and is in doubt. "new" has no earlier
    // stamp and "gone" no later one, so neither is listed.
    EXPECT_THAT(changed_art(before, {{"a", "1"}, {"b", "2"}, {"new", "1"}}), testing::ElementsAre("b"));
    EXPECT_TRUE(changed_art({}, {{"a", "1"}}).empty());
    const NdAlbum album{
        .id = "a", .name = "n", .updatedAt = "2025-01-01T00:00:00Z", .imageFiles = "cover.jpg"};
    NdAlbum rescanned = album;
    // updatedAt stays the same here, so the stamp has to take in the list of image files as well.
    rescanned.imageFiles = "cover.jpg:back.jpg";
    EXPECT_NE(art_stamp(album), art_stamp(rescanned));
    // Read from the listing's objects; the array form stays as it was.
    const auto read =
        json::parse<NdAlbum>(R"({"id":"a","name":"n","updatedAt":"t","embedArtPath":"p","imageFiles":"f"})");
    ASSERT_TRUE(read) << read.error();
    // Without a hash, the stamp is updatedAt, embedArtPath and imageFiles joined by line breaks.
    EXPECT_EQ(art_stamp(*read), "t\np\nf");
    // Where the record carries its image's hash, that alone tells a change.
    const auto hashed = json::parse<NdAlbum>(R"({"id":"a","name":"n","updatedAt":"t","imageHash":"9f"})");
    ASSERT_TRUE(hashed) << hashed.error();
    // updatedAt is left out once there is a hash. A change to the record that doesn't touch the
    // image thus leaves the stamp alone and costs no new request.
    EXPECT_EQ(art_stamp(*hashed), "#9f");
    EXPECT_NE(art_stamp(*json::parse<NdAlbum>(R"({"id":"a","name":"n","imageAbsent":true})")),
              art_stamp(*hashed));
    EXPECT_THAT(json::parse<NdAlbum>("[]").error(), HasSubstr("expected struct NdAlbum with 24 elements"));
}

TEST_F(LibrarySync, AFailureOnTheSecondPageLeavesTheCacheAsItWas) {
    // A valid cache of one album that the server doesn't have, so that any write by the failing
    // syncs would show.
    const std::string previous = library_cache_text({Album{.id = "old", .name = "Old"}});
    test::put_file(files.library, previous);
    // "skip": 1 lets the first page through, so each sync fails with 500 albums already in hand.
    // The drop is set for two requests, so that asking for the page a second time fails too.
    const char* faults[] = {
        R"({"path": "/api/album", "skip": 1, "action": "status", "status": 500})",
        R"({"path": "/api/album", "skip": 1, "times": 2, "action": "drop"})",
        R"({"path": "/api/album", "skip": 1, "action": "cut", "after": 3000})",
        R"({"path": "/api/album", "skip": 1, "action": "html"})",
    };
    for (const char* fault : faults) {
        server->fault(fault);
        const auto outcome = sync_albums();
        ASSERT_TRUE(std::holds_alternative<LibrarySyncOutcome::Failed>(outcome.value))
            << fault << outcome.value.index();
        EXPECT_THAT(std::get<LibrarySyncOutcome::Failed>(outcome.value).text,
                    StartsWith("Couldn't reach Navidrome: "));
        EXPECT_EQ(test::file_bytes(files.library), previous) << fault;
    }
    // The one name proves two things: no staged file was left behind, and no other cache was
    // begun.
    EXPECT_EQ(test::file_names(dir.path()), std::vector<std::string>{"library.json"});
}

TEST_F(LibrarySync, ACancelDuringAPageStopsBeforeAnyWrite) {
    // This text is no valid cache, so a write of any kind would change it.
    test::put_file(files.tracks, "previous");
    auto outcome = sync_albums();
    auto& session = std::get<LibrarySyncOutcome::Synced>(outcome.value).session;
    // The stall holds the second song page for 1 s, which leaves the canceller time to set the
    // flag while the request is open.
    server->fault(R"({"path": "/api/song", "skip": 1, "action": "stall", "seconds": 1})");
    std::thread canceller([&] {
        // Once the second page has been asked for.
        while (server->requests_to("/api/song").size() < 2) std::this_thread::sleep_for(20ms);
        cancel.cancel();
    });
    const auto tracks = sync_library_tracks(session, cancel, files);
    canceller.join();
    ASSERT_TRUE(tracks) << tracks.error().text();
    // A cancel is no error: the call succeeds with an empty optional.
    EXPECT_EQ(*tracks, std::nullopt);
    EXPECT_EQ(test::file_bytes(files.tracks), "previous");
    // Two and not three: after the cancel, the last page isn't asked for.
    EXPECT_EQ(server->requests_to("/api/song").size(), 2U);
}

// Only a pass that was dropped keeps its finished cache from landing; one that was only stopped,
// as a quit stops it, lets it land.
TEST_F(LibrarySync, AStopDuringTheCacheWriteLetsItLandAndADropDoesNot) {
    auto outcome = sync_albums();
    auto& session = std::get<LibrarySyncOutcome::Synced>(outcome.value).session;
    for (const bool dropped : {false, true}) {
        test::put_file(files.tracks, "previous");
        // Each round has a flag of its own, so the stop of the first round can't reach the second.
        const SyncCancel pass;
        // The pass needs this lock to rename its finished file into place. Holding it here catches
        // the pass between staging and landing, the one moment at which a stop and a drop differ.
        std::unique_lock held(library_cache_lock());
        auto tracks =
            std::async(std::launch::async, [&] { return sync_library_tracks(session, pass, files); });
        // Staged beside the cache, it waits for the lock to be renamed into place.
        while (test::file_names(dir.path()).size() < 3) std::this_thread::sleep_for(5ms);
        // By now there are three files: library.json, tracks.json and the staged one. The signal
        // thus comes when the data is complete but not yet in place.
        dropped ? pass.drop() : pass.stop();
        // Released after the signal is set, so the pass finds it when it gets the lock. The other
        // order would let the rename win the race.
        held.unlock();
        const auto result = tracks.get();
        ASSERT_TRUE(result) << result.error().text();
        EXPECT_EQ(result->has_value(), !dropped);
        // After a stop, the new cache has replaced "previous" and loads. After a drop, "previous"
        // is still there, and it doesn't load as a cache.
        EXPECT_EQ(load_tracks_cache(files.tracks).has_value(), !dropped);
        EXPECT_EQ(test::file_names(dir.path()).size(), 2U) << "no staged file is left";
    }
}

TEST_F(LibrarySync, APassCancelledBeforeTheCachesWereDeletedNeverPutsThemBack) {
    // The order matters: with the flag set before the deletion, a pass that reaches its write
    // afterwards finds the flag and writes nothing. The other way round, it could bring a deleted
    // cache back.
    cancel.cancel();
    remove_library_caches(files);
    EXPECT_FALSE(write_cache_unless_cancelled(files.library, "late", "library cache", cancel));
    EXPECT_TRUE(test::file_names(dir.path()).empty());
}

TEST_F(LibrarySync, KeepsThePreviousPlaylistsWhenTheyCanNotBeFetched) {
    server->fault(R"({"path": "/rest/getPlaylists", "action": "status", "status": 500})");
    const auto outcome = sync_albums();
    const auto& synced = std::get<LibrarySyncOutcome::Synced>(outcome.value);
    // An empty list means that the playlists weren't fetched, so the caller can keep those it has.
    // The albums are synced all the same.
    EXPECT_FALSE(synced.playlists.list);
    EXPECT_EQ(synced.albums.size(), 1200U);
}

TEST_F(LibrarySync, TellsEachFailureInItsOwnWordsWithoutASecret) {
    // std::get throws when the outcome isn't Failed, which fails the test, so a sync that succeeds
    // by mistake can't pass here.
    const auto text_of = [](const LibrarySyncOutcome& outcome) {
        return std::get<LibrarySyncOutcome::Failed>(outcome.value).text;
    };
    // A locked password store, a wrong password and, further down, a 401 during the listing give
    // the same text, which points to the stored password.
    EXPECT_EQ(text_of(sync_albums([](const std::string&) -> Result<std::string> { return fail("locked"); })),
              fmt::format("Sign-in failed. Check the {} entry 'vantor'", system_words::password_store));
    EXPECT_EQ(
        text_of(sync_albums([](const std::string&) -> Result<std::string> { return std::string("wrong"); })),
        fmt::format("Sign-in failed. Check the {} entry 'vantor'", system_words::password_store));

    server->fault(R"({"path": "/api/album", "action": "cut", "after": 100})");
    EXPECT_THAT(text_of(sync_albums()), StartsWith("Couldn't reach Navidrome: unexpected response: "));
    server->fault(R"({"path": "/api/album", "action": "status", "status": 502})");
    EXPECT_EQ(text_of(sync_albums()), "Couldn't reach Navidrome: server returned HTTP 502");
    server->fault(R"({"path": "/api/album", "action": "status", "status": 401})");
    EXPECT_EQ(text_of(sync_albums()),
              fmt::format("Sign-in failed. Check the {} entry 'vantor'", system_words::password_store));
    // The status and the JSON are fine, but without the total the sync can't tell whether the list
    // is complete, so it fails.
    server->fault(R"({"path": "/api/album", "action": "status", "status": 200, "body": "[]"})");
    EXPECT_EQ(text_of(sync_albums()), "Couldn't reach Navidrome: unexpected response: missing X-Total-Count");
    // The server claims five items and sends none. Taking that as a success would replace the
    // cache with an empty library.
    server->fault(R"({"path": "/api/album", "action": "status", "status": 200, "body": "[]",
                      "headers": {"X-Total-Count": "5"}})");
    EXPECT_EQ(text_of(sync_albums()),
              "Couldn't reach Navidrome: unexpected response: server returned 0 of 5 items");

    const auto refused = library_sync_task("http://127.0.0.1:9", "demo", demo_password, cancel, files);
    EXPECT_EQ(text_of(refused), "Couldn't reach Navidrome: nothing answers at 127.0.0.1:9");

    // A stalled listing ends with the session's time-out.
    auto session = navidrome_login(server->url(), "demo", "demo");
    ASSERT_TRUE(session) << session.error().text();
    // The new client's limit of 1 s runs out before the 3 s stall does. The token is part of the
    // session and not of the client, so the sign-in stays valid.
    session->client = http::Client({.total_timeout = 1s});
    server->fault(R"({"path": "/api/album", "action": "stall", "seconds": 3})");
    const auto stalled = sync_library_albums(std::move(*session), cancel, files);
    EXPECT_THAT(text_of(stalled), StartsWith("Couldn't reach Navidrome: 127.0.0.1:"));

    // Takes each token from the server's own log and looks for it in both texts. "demo" is the
    // user name as well as the password, so neither may appear.
    for (const auto& request : server->log()) {
        for (const std::string& text : {text_of(refused), text_of(stalled)}) {
            if (const auto token = request.headers.find("x-nd-authorization");
                token != request.headers.end()) {
                // "Bearer " has seven characters; the rest is the bare token, which could leak
                // without its prefix.
                EXPECT_THAT(text, Not(HasSubstr(token->second.substr(7))));
            }
            EXPECT_THAT(text, Not(HasSubstr("demo")));
        }
    }
}

TEST_F(LibrarySync, SyncsBothListingsInOneGoForTheWebServer) {
    auto session = navidrome_login(server->url(), "demo", "demo");
    ASSERT_TRUE(session);
    // One call does both listings with one session and returns both lists, which must equal what
    // the two caches now hold.
    const auto library = sync_whole_library(*session, files);
    ASSERT_TRUE(library) << library.error().text();
    EXPECT_EQ(library->albums.size(), 1200U);
    EXPECT_EQ(load_tracks_cache(files.tracks), library->tracks);
    EXPECT_EQ(load_library_cache(files.library), library->albums);
}

TEST(SecureLibrarySync, RefusesAServerWhoseCertificateIsNotTrusted) {
    const test::TempDir dir;
    test::make_certificate(dir.path());
    const test::StandIn server({"--reference", "2:4:1", "--tls", dir / "cert.pem", dir / "key.pem"});
    const auto outcome = library_sync_task(server.url(), "demo", demo_password, CancelFlag(),
                                           {dir / "library.json", dir / "tracks.json"});
    const auto& failed = std::get<LibrarySyncOutcome::Failed>(outcome.value);
    EXPECT_THAT(failed.text, StartsWith("Couldn't reach Navidrome: "));
    EXPECT_THAT(failed.text, HasSubstr("certificate"));
    // A general wording would hide the cause, so the text has to name the certificate instead.
    EXPECT_THAT(failed.text, Not(HasSubstr("network error")));
}

TEST(NativeListing, ReadsTheHeadersAsTheServerWritesThem) {
    EXPECT_EQ(total_count("+12"), 12U);
    EXPECT_EQ(total_count("12"), 12U);
    // The whole value must be a number: "12a" gives nothing rather than 12, and a control
    // character at the end spoils it too.
    for (const char* bad : {"-1", "12a", "", "1\x01"}) EXPECT_EQ(total_count(bad), std::nullopt) << bad;

    EXPECT_EQ(refreshed_token("fresh"), "fresh");
    EXPECT_EQ(refreshed_token("Bearer fresh"), "fresh");
    // Prefixes are stripped even when doubled. The next request adds "Bearer " itself, so one that
    // stayed would be sent twice.
    EXPECT_EQ(refreshed_token("Bearer Bearer fresh"), "fresh");
    // A value that is nothing but prefixes holds no token, and one with bytes beyond ASCII isn't
    // used either.
    for (const char* unusable : {"", "Bearer", "Bearer Bearer", "caf\xc3\xa9"}) {
        EXPECT_EQ(refreshed_token(unusable), std::nullopt) << unusable;
    }
}

}  // namespace
}  // namespace vantor
