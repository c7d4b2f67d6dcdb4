#include "library/cache_files.hpp"
#include "server/art/art_stamps.hpp"
#include "web_fixture.hpp"

namespace vantor::web::test {
namespace {

using testing::HasSubstr;
using testing::Not;

/// Over a library that a web sync has just written from the stand-in.
class Api : public WebServerTest {
  protected:
    // The order matters: a sync needs the session that sign_in() opens, and that needs a started
    // server. The 202 only says that the sync was accepted, so the constructor waits for its end
    // before a test reads the library. EXPECT is used because ASSERT returns from the function,
    // which a constructor doesn't allow.
    Api() {
        start();
        sign_in();
        EXPECT_EQ(post_json("/api/sync", "").status, 202);
        wait_for_sync();
    }

    // Polls every 10 ms, up to 3000 times, so for at least 30 s before it gives up. It gives up
    // without a failure, and a reply without the running flag ends the wait too, so callers have
    // to check the status themselves.
    void wait_for_sync() const {
        for (int i = 0; i < 3000 && contains(get_signed_in("/api/sync").body, R"("running":true)"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    /// Runs one sync to its end; gives the status it ended with.
    std::string sync() const {
        // A sync that isn't accepted gives the refusal's body instead of a status, so a test that
        // looks for "error":null fails with the reason in its message.
        const auto started = post_json("/api/sync", "");
        if (started.status != 202) return started.body;
        wait_for_sync();
        return get_signed_in("/api/sync").body;
    }

    // Searches the text instead of parsing it: each id runs from the end of `key` to the next
    // quote. With the default key only objects whose first member is the id count, so
    // [{"id":"a","x":1},{"id":"b"}] gives a and b, in the order of the reply.
    std::vector<std::string> ids_of(std::string_view body, std::string_view key = R"({"id":")") const {
        std::vector<std::string> ids;
        for (auto at = body.find(key); at != std::string_view::npos; at = body.find(key, at + 1)) {
            const auto start = at + key.size();
            ids.emplace_back(body.substr(start, body.find('"', start) - start));
        }
        return ids;
    }
};

TEST_F(Api, SyncsOnceAtATimeAndLeavesCachesTheDesktopReads) {
    const auto status = get_signed_in("/api/sync").body;
    EXPECT_THAT(status, HasSubstr(R"("running":false,"error":null)"));
    EXPECT_THAT(status, HasSubstr(R"("albums":30,"tracks":200,"sign_in":false)"));
    EXPECT_EQ(load_library_cache(home / "Library/Caches/vantor/library.json")->size(), 30U);
    EXPECT_EQ(load_tracks_cache(home / "Library/Caches/vantor/tracks.json")->size(), 200U);

    // Holds the next sync in its album request for a second, so that the second post surely meets
    // a running one.
    server.fault(R"({"path": "/api/album", "action": "stall", "seconds": 1})");
    EXPECT_EQ(post_json("/api/sync", "").status, 202);
    const auto second = post_json("/api/sync", "");
    EXPECT_EQ(second.status, 409);
    EXPECT_EQ(second.body, R"({"error":"sync already running"})");
    // Lets the stalled sync end before the fixture is taken down.
    wait_for_sync();
}

TEST_F(Api, SyncsOverAndOverOnOneSignInAndAsksForAnotherOnlyWhenTheServerRefusesIt) {
    // The stand-in allows five sign-ins per 20 s, as the server does: ten syncs and the playlist
    // reads between them go on with the session of the one sign-in, each with its latest token.
    const auto logins = [&] { return server.requests_to("/auth/login").size(); };
    // The one sign-in is the constructor's.
    ASSERT_EQ(logins(), 1U);
    for (int i = 0; i < 10; ++i) {
        // Marks where this round's calls begin. The constructor's sync has already made some, so
        // `at - 1` below has a call to point to even in the first round.
        const std::size_t before = server.requests_to("/api/").size();
        EXPECT_THAT(sync(), HasSubstr(R"("running":false,"error":null)")) << i;
        EXPECT_EQ(get_signed_in("/api/playlists").status, 200);
        const auto calls = server.requests_to("/api/");
        ASSERT_GT(calls.size(), before + 1);
        // Each reply carries a new token that the next call must send. The first call of a round
        // is compared with the last one of the round before, so the chain must hold across syncs
        // too, not only within one.
        for (std::size_t at = before; at < calls.size(); ++at) {
            EXPECT_EQ(calls[at].headers.at("x-nd-authorization"),
                      "Bearer " + calls[at - 1].response_headers.at("x-nd-authorization"))
                << "sync " << i << ", call " << at;
        }
    }
    EXPECT_EQ(logins(), 1U);

    // A refused session ends the sync with a word to sign in again; nothing signs in by itself.
    server.expire_tokens();
    EXPECT_THAT(sync(), HasSubstr(R"("error":"sign in again to sync")"));
    EXPECT_THAT(get_signed_in("/api/sync").body, HasSubstr(R"("sign_in":true)"));
    // Once a session was refused, a further sync is turned away at the post itself, with the same
    // words, and without another login.
    EXPECT_EQ(post_json("/api/sync", "").body, R"({"error":"sign in again to sync"})");
    EXPECT_EQ(logins(), 1U);
    sign_in();
    // One new sign-in clears the refusal and serves several syncs, which brings the logins to two.
    for (int i = 0; i < 3; ++i) EXPECT_THAT(sync(), HasSubstr(R"("error":null)")) << i;
    EXPECT_EQ(logins(), 2U);
}

// A failed sync says what happened: no answer of the server's own, or one it couldn't use.
TEST_F(Api, AFailedSyncSaysWhetherTheServerWasOutOfReach) {
    // The first case answers 502 with an empty body, the second answers 200 with a number where
    // the id should be a string. Each fault applies once, so the sync after the loop meets a
    // working server and must clear the error.
    const struct {
        const char* fault;
        const char* error;
    } cases[] = {
        {R"({"path": "/api/album", "action": "status", "status": 502, "body": "", "times": 1})",
         R"("error":"couldn't reach Navidrome")"},
        {R"({"path": "/api/album", "action": "status", "status": 200, "body": "[{\"id\": 5}]", "times": 1})",
         R"("error":"sync failed: unexpected response)"},
    };
    for (const auto& failing : cases) {
        server.fault(failing.fault);
        EXPECT_THAT(sync(), HasSubstr(failing.error)) << failing.fault;
    }
    EXPECT_THAT(sync(), HasSubstr(R"("error":null)"));
}

TEST_F(Api, AsksAgainForAKeptCoverOnlyOnceASyncFindsItsAlbumChanged) {
    // The reference albums have no art, and the released server's placeholder says to keep it for
    // ten years: only the album's record tells that a scan may have found art since.
    const auto albums = ids_of(get_signed_in("/api/browse").body);
    ASSERT_GE(albums.size(), 3U);
    // The covers shown are asked about by their heads after a sync that follows a scan; only their
    // images count here.
    const auto cover_requests = [&] {
        // Counts GET requests only; the total, HEAD included, is checked separately where no
        // request at all is expected.
        return std::ranges::count(server.requests_to("/rest/getCoverArt"), std::string("GET"),
                                  [](const auto& request) { return request.method; });
    };
    // Views the same three covers each time, so that any rise in the count comes from a cover
    // asked for again.
    const auto view_covers = [&] {
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(get_signed_in(fmt::format("/art/{}?size=300", albums[i])).status, 200) << i;
    };
    view_covers();
    ASSERT_EQ(cover_requests(), 3);
    ASSERT_THAT(sync(), HasSubstr(R"("error":null)"));
    view_covers();
    EXPECT_EQ(cover_requests(), 3) << "an unchanged library asks for no cover";
    EXPECT_EQ(server.requests_to("/rest/getCoverArt").size(), 3U) << "nor about one, with no scan since";

    // Changes the record of one of the three albums viewed, so just one kept cover comes into
    // doubt.
    server.steer_ids("touch-albums", {albums[1]});
    ASSERT_THAT(sync(), HasSubstr(R"("error":null)"));
    // Two passes over three covers add one request to the three before: the changed album's cover
    // is fetched in the first pass and kept again for the second.
    view_covers();
    view_covers();
    EXPECT_EQ(cover_requests(), 4);
    EXPECT_EQ(server.requests_to("/rest/getCoverArt").back().param("id"), albums[1]);
    ASSERT_THAT(sync(), HasSubstr(R"("error":null)"));
    view_covers();
    EXPECT_EQ(cover_requests(), 4) << "once per change, not once per sync";

    // The stamps lie where the desktop reads them, so that its next sync doubts nothing again.
    const ArtStamps stamps = read_art_stamps(art_stamps_path());
    // Each album of the library has a stamp, not just the three whose covers were viewed.
    EXPECT_EQ(stamps.size(), 30U);
    EXPECT_TRUE(stamps.contains(albums[1]));
}

TEST_F(Api, KeepsTheLibraryServedAndItsRepliesThroughASyncThatBringsItAgain) {
    const auto whole = get_signed_in("/api/browse").body;
    // Holds on to the snapshot served now. The comparisons below ask for this very object, so a
    // new one with equal content would fail them.
    const auto served = state->current_snapshot();
    const std::size_t kept = served->replies.bytes();
    // The browse reply is kept with the snapshot, so the bytes held must be at least its length.
    ASSERT_GE(kept, whole.size());
    const Path library = home / "Library/Caches/vantor/library.json";
    const Path tracks = home / "Library/Caches/vantor/tracks.json";
    const auto written = [&] {
        return std::pair(vantor::test::file_stamp(library), vantor::test::file_stamp(tracks));
    };
    const auto first = written();
    // Both stamps must exist, or two missing files would compare equal below and prove nothing.
    ASSERT_TRUE(first.first && first.second);
    ASSERT_THAT(sync(), HasSubstr(R"("error":null)"));
    EXPECT_EQ(state->current_snapshot(), served);
    EXPECT_EQ(get_signed_in("/api/browse").body, whole);
    EXPECT_EQ(served->replies.bytes(), kept) << "the browse reply was kept, not made again";
    // Neither cache was written again, so neither this program's refresh nor the desktop beside it
    // takes the sync for a new library.
    EXPECT_EQ(written(), first);
    // The refresh looks at the cache files, which are as they were, so it must leave the snapshot
    // in place.
    state->refresh_library_task();
    EXPECT_EQ(state->current_snapshot(), served);

    // After a start the library served is the one read from the caches.
    start();
    sign_in();
    const auto loaded = state->current_snapshot();
    ASSERT_THAT(sync(), HasSubstr(R"("error":null)"));
    EXPECT_EQ(state->current_snapshot(), loaded);

    // A track that the server's listing leaves out.
    server.steer_ids("unscanned", {ids_of(get_signed_in("/api/tracks?limit=1").body).at(0)});
    // The contrast to the syncs above: one track fewer, 199 of 200, is a real change, so both the
    // snapshot and the tracks cache have to be replaced.
    EXPECT_THAT(sync(), HasSubstr(R"("tracks":199)"));
    EXPECT_NE(state->current_snapshot(), loaded);
    EXPECT_NE(vantor::test::file_stamp(tracks), first.second);
    EXPECT_EQ(load_tracks_cache(tracks)->size(), 199U);
    EXPECT_THAT(get_signed_in("/api/tracks?limit=1").body, testing::StartsWith(R"({"total":199,)"));
}

TEST_F(Api, ShowsTheFavouritesASyncBringsAndTheStarsMadeWhileItRan) {
    const auto first = ids_of(get_signed_in("/api/tracks?limit=1").body).at(0);
    ASSERT_EQ(
        post_json("/api/star", fmt::format(R"({{"kind":"track","id":"{}","starred":true}})", first)).status,
        200);
    // The desktop unstars it; the track's record is as before, only the favourites differ.
    const http::Client client;
    const auto unstarred = client.send(
        http::Request{.url = fmt::format("{}/rest/unstar?u=demo&p=demo&v=1.16.1&c=test&f=json&id={}",
                                         server.url(), first)});
    ASSERT_TRUE(unstarred && unstarred->status == 200);
    // A sync that starts in a later second has seen what came before it.
    const std::int64_t starred_at = unix_now();
    // unix_now() counts whole seconds, so a star and a sync within the same second can't be put in
    // order. The loop waits for the clock to pass the star's second, for 3 s or a little more at
    // most.
    for (int i = 0; i < 300 && unix_now() <= starred_at; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_THAT(sync(), HasSubstr(R"("error":null)"));
    EXPECT_THAT(get_signed_in("/api/tracks?view=favourites").body, HasSubstr(R"("total":0)"));

    // A star made after a sync that brought the library again compared it: the library it compared
    // is no longer the one served, and the star stays.
    const auto compared = state->current_snapshot();
    // Taken before the star is made, so that the star counts as made while the sync ran, even
    // within the same second.
    const std::int64_t started = unix_now();
    ASSERT_EQ(
        post_json("/api/star", fmt::format(R"({{"kind":"track","id":"{}","starred":true}})", first)).status,
        200);
    // Plays the end of a sync by hand, with the snapshot and start time from before the star. A
    // real sync would leave the moment of the star to chance. The favourites in `compared` lack
    // the star, so taking them as they are would lose it.
    state->keep_synced(compared, compared->library_mtime, compared->tracks_mtime, started);
    EXPECT_THAT(get_signed_in("/api/tracks?view=favourites").body, HasSubstr(first));
}

TEST_F(Api, WritesNothingWhenTheServerChangesDuringASync) {
    // With both caches gone, a file found at the end can only come from the sync under test.
    std::filesystem::remove(home / "Library/Caches/vantor/library.json");
    std::filesystem::remove(home / "Library/Caches/vantor/tracks.json");
    server.fault(R"({"path": "/api/song", "action": "stall", "seconds": 1})");
    ASSERT_EQ(post_json("/api/sync", "").status, 202);
    // Gives the sync time to reach the stalled song request, which lasts a second, so that the
    // configuration changes while it is under way and not before it starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    write_config("guest");
    // Copies the status under its lock, because the running sync may change it from another
    // thread.
    const auto status = [&] {
        std::lock_guard lock(state->sync_status_lock);
        return state->sync_status;
    };
    for (int i = 0; i < 500 && status().running; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(status().error, "server changed during sync");
    EXPECT_FALSE(std::filesystem::exists(home / "Library/Caches/vantor/library.json"));
    EXPECT_FALSE(std::filesystem::exists(home / "Library/Caches/vantor/tracks.json"));
    // Deleting the files doesn't touch the library held in memory, and the abandoned sync mustn't
    // replace it either.
    EXPECT_EQ(state->current_snapshot()->library->albums.size(), 30U) << "the snapshot stays as it was";
}

TEST_F(Api, PagesThroughEveryTrackOnce) {
    std::set<std::string> seen;
    std::size_t rows = 0;
    // 200 is no multiple of 7, so the page at 196 is a short one with 4 rows. The offsets go on to
    // 217: the pages at 203, 210 and 217 lie past the end and must still answer with the total,
    // but without rows.
    for (int offset = 0; offset < 220; offset += 7) {
        const auto page = get_signed_in(fmt::format("/api/tracks?sort=title&limit=7&offset={}", offset)).body;
        EXPECT_THAT(page, testing::StartsWith(fmt::format(R"({{"total":200,"offset":{},)", offset)));
        for (auto& id : ids_of(page)) {
            seen.insert(std::move(id));
            ++rows;
        }
    }
    // Both counts are needed: a track repeated on two pages would raise the rows above the
    // distinct ids, and one skipped between pages would lower the ids.
    EXPECT_EQ(rows, 200U);
    EXPECT_EQ(seen.size(), 200U);
}

TEST_F(Api, RefusesBadParametersWithTheFirstFault) {
    // Some requests carry several faults to fix the order of the checks: the view before the sort,
    // the filter before the sort, and the sort before the group. Names are matched by case, so
    // "Title" is unknown although "title" is a sort. The filter may be given more than once, which
    // is why the request with two of them is refused for its sort alone.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/api/tracks?view=favorites&sort=x", R"({"error":"unknown view: favorites"})"},
        {"/api/tracks?sort=Title", R"({"error":"unknown sort: Title"})"},
        {"/api/tracks?offset=-1", R"({"error":"bad offset: -1"})"},
        {"/api/tracks?limit=", R"({"error":"bad limit: "})"},
        {"/api/browse?f=played&sort=x&group=x", R"({"error":"unknown filter: played"})"},
        {"/api/browse?f=decade:70000", R"({"error":"unknown filter: decade:70000"})"},
        {"/api/browse?sort=x&group=x", R"({"error":"unknown sort: x"})"},
        {"/api/browse?group=decade", R"({"error":"unknown group: decade"})"},
        {"/api/facets/Labels", R"({"error":"facet not found"})"},
        {"/api/shelves/types", R"({"error":"shelf not found"})"},
        {"/api/album/nothing", R"({"error":"album not found"})"},
        // A parameter of one value given twice is refused on every route, not read first-wins.
        {"/api/tracks?limit=1&limit=1000", R"({"error":"bad limit: given twice"})"},
        {"/api/browse?f=starred&f=decade:1970&sort=title&sort=added", R"({"error":"bad sort: given twice"})"},
        {"/api/search?q=a&q=b", R"({"error":"bad q: given twice"})"},
    };
    for (const auto& [target, body] : cases) {
        const auto reply = get_signed_in(target);
        EXPECT_EQ(reply.body, body) << target;
        EXPECT_EQ(reply.header("content-type"), "application/json") << target;
    }
    EXPECT_THAT(get_signed_in("/api/tracks?limit=1000").body, testing::Not(HasSubstr("bad")));
    // A limit of 0 is valid and gives an empty page, unlike the empty limit refused above.
    EXPECT_EQ(ids_of(get_signed_in("/api/tracks?limit=0").body).size(), 0U);
}

TEST_F(Api, ShowsAStarAtOnceAndKeepsItThroughAReloadOfTheCaches) {
    const auto first = ids_of(get_signed_in("/api/tracks?limit=1").body).at(0);
    ASSERT_EQ(
        post_json("/api/star", fmt::format(R"({{"kind":"track","id":"{}","starred":true}})", first)).body,
        R"({"ok":true})");
    EXPECT_THAT(get_signed_in("/api/tracks?view=favourites").body, HasSubstr(first));
    EXPECT_THAT(get_signed_in("/api/search?q=is:fav").body, HasSubstr(first));

    // The desktop rewrites the caches as they were, without the star: the override still holds.
    const auto tracks = load_tracks_cache(home / "Library/Caches/vantor/tracks.json").value();
    ASSERT_TRUE(write_tracks_cache(home / "Library/Caches/vantor/tracks.json", tracks));
    state->refresh_library_task();
    EXPECT_THAT(get_signed_in("/api/tracks?view=favourites").body, HasSubstr(first));

    ASSERT_EQ(
        post_json("/api/star", fmt::format(R"({{"kind":"track","id":"{}","starred":false}})", first)).status,
        200);
    // Taking the star back has to show in the view and in the search alike, as setting it did.
    EXPECT_THAT(get_signed_in("/api/tracks?view=favourites").body, HasSubstr(R"("total":0)"));
    EXPECT_THAT(get_signed_in("/api/search?q=is:fav").body, testing::Not(HasSubstr(first)));

    // The kind is matched by case too. A body that lacks a field is refused with 422 instead.
    EXPECT_EQ(post_json("/api/star", R"({"kind":"Album","id":"x","starred":true})").body,
              R"({"error":"kind must be album or track"})");
    EXPECT_EQ(post_json("/api/star", R"({"kind":"album","id":"x"})").status, 422);
}

TEST_F(Api, AnswersABrowseAgainFromTheLibraryOfNowAfterAStarOrAReload) {
    const auto whole = get_signed_in("/api/browse").body;
    // Asked twice, so that a kept reply may answer the second time. The checks after the star and
    // after the reload then show that no such reply outlives the library it was made from.
    ASSERT_EQ(get_signed_in("/api/browse").body, whole);
    EXPECT_THAT(get_signed_in("/api/browse?f=starred").body, HasSubstr(R"("total":0)"));
    const auto album = ids_of(whole).at(0);
    ASSERT_EQ(
        post_json("/api/star", fmt::format(R"({{"kind":"album","id":"{}","starred":true}})", album)).status,
        200);
    const auto starred = get_signed_in("/api/browse?f=starred").body;
    EXPECT_THAT(starred, HasSubstr(R"("total":1)"));
    EXPECT_EQ(ids_of(starred), std::vector{album});
    // The full listing has the same albums as before but must differ, since one of them now
    // carries a star.
    EXPECT_NE(get_signed_in("/api/browse").body, whole);

    // The desktop's sync wrote a library with one album fewer.
    auto albums = load_library_cache(home / "Library/Caches/vantor/library.json").value();
    // 30 albums less one, hence the total of 29 below.
    albums.pop_back();
    ASSERT_TRUE(write_library_cache(home / "Library/Caches/vantor/library.json", albums));
    state->refresh_library_task();
    const auto shorter = get_signed_in("/api/browse").body;
    EXPECT_THAT(shorter, HasSubstr(R"("total":29)"));
    // Sent as raw text to see the whole answer. A HEAD reply must state the length that the GET
    // body has, here that of the shorter listing, and end with the blank line after the headers.
    const auto head = raw(fmt::format(
        "HEAD /api/browse HTTP/1.1\r\nHost: x\r\nCookie: vantor_session={}\r\nConnection: close\r\n\r\n",
        session));
    EXPECT_THAT(head, testing::StartsWith("HTTP/1.1 200"));
    EXPECT_THAT(head, HasSubstr(fmt::format("content-length: {}\r\n", shorter.size())));
    EXPECT_THAT(head, testing::EndsWith("\r\n\r\n")) << "a HEAD answer has no body";
}

TEST_F(Api, ShowsEachAlbumWithTheOneYearItsFilterAndDecadeTake) {
    auto albums = load_library_cache(home / "Library/Caches/vantor/library.json").value();
    // Gives the album two years that disagree. The date's 1996 has to win everywhere: on the
    // album's page, on its tracks and in the decade filter, which must list it under 1990 and not
    // under 1960.
    albums.at(0).year = 1963;
    albums.at(0).date = "1996-03-01";
    const std::string album = albums.at(0).id;
    ASSERT_TRUE(write_library_cache(home / "Library/Caches/vantor/library.json", albums));
    state->refresh_library_task();

    const auto page = get_signed_in("/api/album/" + album).body;
    EXPECT_THAT(page, HasSubstr(R"("year":1996,"date":"1996-03-01")"));
    EXPECT_THAT(page, HasSubstr(R"("tracks":[{"id":)"));
    EXPECT_THAT(page, Not(HasSubstr(R"("year":1963)"))) << "its tracks show the album's year too";
    EXPECT_THAT(ids_of(get_signed_in("/api/browse?f=decade:1990").body), testing::Contains(album));
    EXPECT_THAT(ids_of(get_signed_in("/api/browse?f=decade:1960").body), Not(testing::Contains(album)));
}

TEST_F(Api, AnswersAnAlbumWithItsTracksAndRails) {
    const auto album = ids_of(get_signed_in("/api/browse").body).at(0);
    const auto reply = get_signed_in("/api/album/" + album).body;
    EXPECT_THAT(reply, testing::StartsWith(fmt::format(R"({{"album":{{"id":"{}")", album)));
    // Asks for at least one track, while the check on the rails below holds for an empty list too.
    EXPECT_THAT(reply, HasSubstr(R"("tracks":[{"id":)"));
    EXPECT_THAT(reply, HasSubstr(R"("rails":[)"));
    EXPECT_TRUE(server.requests_to("/rest/getAlbum").empty()) << "cached tracks need no server call";
}

TEST_F(Api, AnswersSearchFacetsShelvesAndMixes) {
    // The plus signs stand for spaces, so this is a query of three terms. Each becomes a chip in
    // the order typed, and the leading minus turns into NOT.
    EXPECT_THAT(get_signed_in("/api/search?q=-label:nova+format:flac+is:fav").body,
                testing::StartsWith(
                    R"({"chips":["NOT LABEL: nova","FMT: FLAC","FAVOURITE"],"labels":[],"artists":[])"));
    // A search without a query is no error: the reply has all its lists, each of them empty.
    EXPECT_EQ(get_signed_in("/api/search").body,
              R"({"chips":[],"labels":[],"artists":[],"albums":[],"tracks":[]})");
    for (const std::string_view kind : {"labels", "artists", "genres", "decades", "types"}) {
        EXPECT_THAT(get_signed_in(fmt::format("/api/facets/{}", kind)).body,
                    testing::StartsWith(R"([{"key":)"))
            << kind;
    }
    // Types are left out here because they are a facet but not a shelf.
    for (const std::string_view kind : {"labels", "artists", "genres", "decades"}) {
        EXPECT_THAT(get_signed_in(fmt::format("/api/shelves/{}", kind)).body, HasSubstr(R"("covers":[")"))
            << kind;
    }
    const auto seed = ids_of(get_signed_in("/api/tracks?limit=1").body).at(0);
    const auto mix = ids_of(get_signed_in("/api/mix?track=" + seed).body);
    ASSERT_FALSE(mix.empty());
    // The mix opens with the track it was made from, which counts towards the limit of 28.
    EXPECT_EQ(mix.front(), seed);
    EXPECT_LE(mix.size(), 28U);
}

TEST_F(Api, ReadsPlaylistsFromTheServer) {
    const auto listed = get_signed_in("/api/playlists");
    EXPECT_EQ(listed.status, 200);
    EXPECT_THAT(listed.body, testing::StartsWith("["));
    EXPECT_EQ(get_signed_in("/api/playlist/nothing").body, R"({"error":"playlist not found"})");
    // Set last, since the reads above need a server that answers. Its 500 reaches the page as the
    // API's own error text.
    server.fault(R"({"path": "/rest/getPlaylists", "action": "status", "status": 500})");
    EXPECT_EQ(get_signed_in("/api/playlists").body, R"({"error":"Navidrome request failed"})");
}

// The Subsonic reply adds a subtitle to a song's title; the page names it as the library does.
TEST_F(Api, NamesAPlaylistsSongsAsTheLibraryDoes) {
    const auto id = ids_of(get_signed_in("/api/tracks?limit=1").body).at(0);
    auto signed_in = navidrome_login(server.url(), "demo", "demo");
    ASSERT_TRUE(signed_in);
    const auto created = signed_in->subsonic_client().create_playlist("Tagged", {id});
    ASSERT_TRUE(created && *created);
    server.put_tags("subtitles", {{id, "Live"}});
    // Makes sure first that the Subsonic reply really has the subtitle. Without this the last
    // check would pass even if no title had ever been changed.
    ASSERT_THAT(signed_in->subsonic_client().get_playlist((*created)->id).value().front().title.view(),
                HasSubstr("(Live)"));
    const auto page = get_signed_in("/api/playlist/" + (*created)->id);
    EXPECT_EQ(page.status, 200);
    // The song must be on the page, or an empty playlist would satisfy the check on its title.
    EXPECT_THAT(page.body, HasSubstr(id));
    EXPECT_THAT(page.body, Not(HasSubstr("(Live)")));
}

}  // namespace
}  // namespace vantor::web::test
