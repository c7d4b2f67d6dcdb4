#include "web/media/media.hpp"

#include "web_fixture.hpp"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <map>
#include <sstream>
#include <thread>

namespace vantor::web::test {
namespace {

class Media : public WebServerTest {
  protected:
    Media() {
        start();
        sign_in();
    }
};

TEST_F(Media, RelaysAStreamWithItsRangeByteForByte) {
    // The bytes run from '!' to 'z' and repeat every 90, as 7 and 90 share no factor; a lost or
    // shifted power-of-two piece breaks the pattern.
    std::string audio(3 * 1024 * 1024, '\0');
    // The stand-in is steered in JSON, so the bytes stay printable.
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<char>('!' + i * 7 % 90);
    server.answer("/rest/stream", audio, "audio/flac", 200, {{"Accept-Ranges", "bytes"}});
    const auto whole = get("/stream/t1?suffix=flac", {cookie()});
    EXPECT_EQ(whole.status, 200);
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both 3 MiB strings on a mismatch.
    EXPECT_TRUE(whole.body == audio);
    EXPECT_EQ(whole.header("content-type"), "audio/flac");
    EXPECT_EQ(whole.header("accept-ranges"), "bytes");
    EXPECT_EQ(whole.header("x-frame-options"), "DENY");

    server.answer("/rest/stream", "ab", "audio/flac", 206, {{"Content-Range", "bytes 0-1/10"}});
    const auto part = get("/stream/t1?suffix=WMA", {cookie(), {"Range", "bytes=0-1"}});
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.header("content-range"), "bytes 0-1/10");
    const auto sent = server.requests_to("/rest/stream");
    // Asserted, since the lines below index both entries.
    ASSERT_EQ(sent.size(), 2U);
    // Flac is asked for as it is, while WMA, in whichever case, is asked for as mp3. The Range is
    // passed on even for the converted one.
    EXPECT_EQ(sent[0].param("format"), "raw");
    EXPECT_EQ(sent[1].param("format"), "mp3");
    EXPECT_EQ(sent[1].param("maxBitRate"), "320");
    EXPECT_EQ(sent[1].headers.at("range"), "bytes=0-1");
}

TEST_F(Media, TellsAStreamErrorsApart) {
    // `status` is what the music server sends and `answer` what the browser must get. A failure
    // can arrive with a 200, so the body has to be read: codes 40 and 44 become 503, code 70 or an
    // error without a code becomes 404. Of the plain HTTP failures, 404 stays 404, and 500 and 302
    // become 504.
    const struct {
        std::string_view body;
        std::string_view type;
        std::uint16_t status;
        std::uint16_t answer;
        std::string_view error;
    } cases[] = {
        {R"({"subsonic-response":{"status":"failed","error":{"code":40}}})", "application/json", 200, 503,
         "sign in again"},
        {R"({"subsonic-response":{"status":"failed","error":{"code":70}}})", "application/json", 200, 404,
         "track not found"},
        {R"(<r><error code='44' message="x"/></r>)", "text/xml; charset=utf-8", 200, 503, "sign in again"},
        {"<r><error message='x'/></r>", "text/xml", 200, 404, "track not found"},
        {"", "text/plain", 404, 404, "track not found"},
        {"", "text/plain", 500, 504, "Navidrome refused the stream"},
        {"", "text/plain", 302, 504, "Navidrome refused the stream"},
    };
    for (const auto& each : cases) {
        // Each row carries a Location, which matters for the 302: it must end as an error and not
        // be followed.
        server.answer("/rest/stream", each.body, each.type, each.status, {{"Location", "http://elsewhere/"}});
        const auto reply = get("/stream/t1", {cookie()});
        EXPECT_EQ(reply.status, each.answer) << each.body;
        EXPECT_EQ(reply.body, fmt::format(R"({{"error":"{}"}})", each.error)) << each.body;
    }
    EXPECT_EQ(get("/stream/t1?suffix=a&suffix=b", {cookie()}).status, 400);
}

TEST_F(Media, NeverMakesABrokenUpstreamLookComplete) {
    server.fault(fmt::format(R"({{"path": "/rest/stream", "action": "cut", "after": 50000, "body": "{}",
                                 "type": "audio/flac"}})",
                             std::string(200'000, 'x')));
    // The upstream stops after 50,000 of 200,000 bytes. A 200 that has already gone out can't be
    // taken back, so a broken transfer is the only way left to tell the client.
    const auto reply = get("/stream/t1", {cookie()});
    EXPECT_EQ(reply.status, 0) << "the client must see a failed transfer, got " << reply.body.size()
                               << " bytes";
}

// Reads the kernel's count for this process. The 8 skips "Threads:", and atoi skips the blank
// after it.
int thread_count() {
    const std::string status = vantor::test::file_bytes("/proc/self/status");
    const auto at = status.find("Threads:");
    return std::atoi(status.c_str() + at + 8);
}

/// The open TCP connections to `port`: the relay's upstream transfers, in this test process.
int connections_to(std::uint16_t port) {
    int count = 0;
    std::istringstream table(vantor::test::file_bytes("/proc/self/net/tcp"));
    std::string line;
    // The first line holds the column headings.
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // The table writes ports in hex: a remote of "0100007F:1F90" gives 0x1F90, which is 8080.
        // State 01 is an established connection, so listening and closing sockets don't count.
        const auto remote_port = std::stoul(remote.substr(remote.find(':') + 1), nullptr, 16);
        if (remote_port == port && state == "01") ++count;
    }
    return count;
}

TEST_F(Media, RelaysManyStreamsWithoutAThreadEachAndEndsEachWhenItsListenerLeaves) {
    server.fault(R"({"path": "/rest/stream", "action": "throttle", "rate": 20000, "size": 400000,
                     "type": "audio/flac", "times": -1})");
    const auto upstream =
        static_cast<std::uint16_t>(std::stoul(server.url().substr(server.url().rfind(':') + 1)));
    const int connections_before = connections_to(upstream);
    // Polls for about 3 s at least, then returns the real difference, so a failure shows the
    // number reached. Connections open beforehand are subtracted. The wait stays well short of the
    // time a whole body takes, so a count of 0 at the end can't come from streams that simply
    // finished.
    const auto wait_for_connections = [&](int count) {
        for (int i = 0; i < 300 && connections_to(upstream) != connections_before + count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return connections_to(upstream) - connections_before;
    };
    const int threads_before = thread_count();
    constexpr int listeners = 8;
    {
        // The sockets live in this block only: its end closes them, which is how the listeners
        // leave.
        asio::io_context context;
        std::vector<asio::ip::tcp::socket> sockets;
        for (int i = 0; i < listeners; ++i) {
            auto& socket = sockets.emplace_back(context);
            socket.connect({asio::ip::make_address("127.0.0.1"), http_server->port()});
            const std::string request = fmt::format(
                "GET /stream/t1 HTTP/1.1\r\nHost: x\r\nCookie: vantor_session={}\r\n\r\n", session);
            asio::write(socket, asio::buffer(request));
        }
        for (auto& socket : sockets) {
            std::string some(64, '\0');
            // Waiting for the first bytes of each answer makes sure that all the streams run
            // before threads and connections are counted.
            asio::read(socket, asio::buffer(some));
            EXPECT_THAT(some, testing::StartsWith("HTTP/1.1 200"));
        }
        EXPECT_EQ(wait_for_connections(listeners), listeners);
        EXPECT_LE(thread_count(), threads_before + 1) << "the streams run on one thread, not one each";
    }
    // Each whole body would take 20 s; a transfer ends as soon as its listener has gone.
    EXPECT_EQ(wait_for_connections(0), 0);
}

// The GIF is built with an explicit length of 14, because a bare literal would stop at its first
// NUL. Its width is stored low byte first: '(' is 40, and 40 + 1 × 256 = 296.
TEST_F(Media, ServesCoversFromTheSharedCache) {
    // A GIF of 296 × 296 pixels, as far as its header goes, with its trailer.
    const std::string gif("GIF89a(\x01(\x01\0\0\0;", 14);
    server.answer("/rest/getCoverArt", gif, "image/gif", 200);
    // 450 lies midway between 300 and 600 and snaps down, so both the upstream request and the
    // cached file's name below say 300.
    const auto fetched = get("/art/al-1?size=450", {cookie()});
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.header("content-type"), "image/gif");
    // Kept by the browser, which asks again on each load and is told by the image's tag.
    EXPECT_EQ(fetched.header("cache-control"), "private, no-cache");
    // The matching tag stands second, so the whole list has to be searched.
    const auto again =
        get("/art/al-1?size=450", {cookie(), {"If-None-Match", "W/\"x\", " + fetched.header("etag")}});
    EXPECT_EQ(again.status, 304);
    EXPECT_EQ(again.body, "");
    EXPECT_EQ(server.requests_to("/rest/getCoverArt").at(0).param("size"), "300");
    EXPECT_EQ(vantor::test::file_bytes(home / "Library/Caches/vantor/art/al-1-300"), gif);

    // Without a size the cover is looked up as 300, so this file is the one found; its bytes are
    // no image type the server knows.
    vantor::test::put_file(home / "Library/Caches/vantor/art/bmp-300", "BM....");
    EXPECT_EQ(get("/art/bmp", {cookie()}).body, R"({"error":"no cover art"})");
    EXPECT_EQ(get("/art/al-1?size=-5", {cookie()}).status, 400);
    EXPECT_EQ(get("/art/al-1?size=%2B450", {cookie()}).status, 200);
}

TEST_F(Media, AnswersSignInStarsAndTheLibraryWhileCoversStallUpstream) {
    constexpr int stalled = AppState::cover_downloads;
    // The checks below have to finish within these 6 seconds, as the last loop expects the stalled
    // covers to be still unanswered.
    server.fault(R"({"path": "/rest/getCoverArt", "action": "stall", "seconds": 6, "times": -1})");
    const std::string kept("GIF89a\1\0\1\0\0\0\0;", 14);
    vantor::test::put_file(home / "Library/Caches/vantor/art/al-on-disk-300", kept);
    asio::io_context context;
    std::vector<asio::ip::tcp::socket> covers;
    for (int i = 0; i < stalled; ++i) {
        auto& socket = covers.emplace_back(context);
        socket.connect({asio::ip::make_address("127.0.0.1"), http_server->port()});
        asio::write(
            socket,
            asio::buffer(fmt::format(
                "GET /art/al-slow-{} HTTP/1.1\r\nHost: x\r\nCookie: vantor_session={}\r\n\r\n", i, session)));
    }
    // Every stalled cover holds its place, and as many as there are threads reached the server.
    while (state->cover_places_taken() < stalled ||
           server.requests_to("/rest/getCoverArt").size() < AppState::cover_threads)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    EXPECT_EQ(sign_in().size(), 64U);
    EXPECT_EQ(post_json("/api/star", R"({"kind":"track","id":"t1","starred":true})").status, 200);
    EXPECT_EQ(get_signed_in("/api/playlists").status, 200);
    EXPECT_EQ(get_signed_in("/api/browse").status, 200);
    EXPECT_EQ(get_signed_in("/art/al-on-disk").body, kept);
    // A cover past the downloads that may wait is turned away at once, for no cache to keep.
    const auto one_more = get_signed_in("/art/al-one-more");
    EXPECT_EQ(one_more.status, 404);
    EXPECT_EQ(one_more.body, R"({"error":"no cover art"})");
    EXPECT_EQ(one_more.header("cache-control"), "no-store");
    // All of that was answered while every stalled cover still waited for the server.
    for (auto& socket : covers) {
        // Without blocking, a read with nothing to take returns would_block at once. Data or a
        // closed connection would give another result and fail the check.
        socket.non_blocking(true);
        std::array<char, 16> some{};
        boost::system::error_code error;
        socket.read_some(asio::buffer(some), error);
        EXPECT_EQ(error, asio::error::would_block);
    }
    EXPECT_LE(server.requests_to("/rest/getCoverArt").size(), AppState::cover_threads)
        << "the covers fetch on a few threads of their own";
}

TEST(MediaRules, SnapsCoverSizesTiesToTheSmaller) {
    // The limits are the midpoints between neighbouring sizes: 225 is halfway from 150 to 300 and
    // gives 150, 226 gives 300. Values beyond the ends take the nearest size, so 0 gives 150 and
    // 99999 gives 1200.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 150}, {225, 150}, {226, 300}, {450, 300}, {451, 600}, {900, 600}, {901, 1200}, {99999, 1200}};
    for (const auto& [requested, snapped] : cases)
        EXPECT_EQ(snap_cover_size(requested), snapped) << requested;
}

TEST(MediaRules, RecognisesImagesByTheirFirstBytes) {
    EXPECT_EQ(image_type("\xFF\xD8\xFF"), "image/jpeg");
    EXPECT_EQ(image_type("GIF89a"), "image/gif");
    EXPECT_EQ(image_type("RIFF\0\0\0\0WEBPVP8 "), std::nullopt) << "a literal stops at its NUL";
    // RIFF also opens other formats, such as WAV, so the WEBP at offset 8 has to be there too.
    EXPECT_EQ(image_type(std::string_view("RIFF\0\0\0\0WEBPVP8 ", 16)), "image/webp");
    EXPECT_EQ(image_type("\x89PN"), std::nullopt);
    EXPECT_EQ(image_type("BM"), std::nullopt);
}

TEST(MediaRules, ConvertsOnRequestOrForFormatsNoBrowserPlays) {
    // Only "1" forces a conversion; "true" and "0" leave the choice to the suffix, which is
    // compared without regard to case.
    EXPECT_TRUE(needs_conversion("flac", "1"));
    EXPECT_FALSE(needs_conversion("flac", "true"));
    EXPECT_TRUE(needs_conversion("DfF", std::nullopt));
    EXPECT_TRUE(needs_conversion("wv", std::nullopt));
    EXPECT_FALSE(needs_conversion("m4a", std::nullopt));
    EXPECT_FALSE(needs_conversion(std::nullopt, "0"));
}

}  // namespace
}  // namespace vantor::web::test

namespace vantor::web::test {
namespace {

/// Covers replaced on the server, as the oldest supported release, the first whose cover dates follow
/// its folder images, and the code whose records carry the images' hashes each tell it.
class CoverReleases : public WebServerTest, public testing::WithParamInterface<const char*> {
  protected:
    CoverReleases() : WebServerTest({"--reference", "6:12:3", "--server-version", GetParam()}) {
        start();
        sign_in();
    }

    /// One sync to its end; the status it ended with.
    std::string sync() const {
        // 202 only says that the sync was accepted; it runs on in the background, hence the
        // polling. After 3000 rounds, 30 s or more, the status is returned even if the sync still
        // runs.
        EXPECT_EQ(post_json("/api/sync", "").status, 202);
        for (int i = 0; i < 3000 && contains(get_signed_in("/api/sync").body, R"("running":true)"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return get_signed_in("/api/sync").body;
    }

    // Needs a finished sync: the index counts albums in the current snapshot, and at() throws if
    // there are too few.
    std::string album_id(std::size_t index) const {
        return state->current_snapshot()->library->albums.at(index).id;
    }

    // Counts the cover requests logged from index `from` on by HTTP method. With HEAD, HEAD, GET
    // after that point the result is {GET: 1, HEAD: 2}; a method that wasn't used has no entry, so
    // comparing whole maps also catches an unexpected one.
    std::map<std::string, std::size_t> cover_requests(std::size_t from) const {
        std::map<std::string, std::size_t> methods;
        const auto log = server.requests_to("/rest/getCoverArt");
        for (std::size_t i = from; i < log.size(); ++i) ++methods[log[i].method];
        return methods;
    }

    // Returns the raw text between "covers": (9 characters) and the next brace:
    // {"running":false,"covers":7} gives 7. This needs covers to be the last field of its object.
    // A status without it gives an empty string.
    static std::string round_of(std::string_view status) {
        const auto at = status.find(R"("covers":)");
        return at == std::string_view::npos
                   ? ""
                   : std::string(status.substr(at + 9, status.find('}', at) - at - 9));
    }
};

TEST_P(CoverReleases, ACoverReplacedOnTheServerReachesTheBrowserAfterTheNextSync) {
    // The first sync fills the library, without which there are no album ids to read.
    sync();
    const std::string replaced = album_id(0);
    const std::string kept = album_id(1);
    server.put_covers({{replaced, "red"}, {kept, "blue"}});
    const std::string round = round_of(sync());
    const auto red = get_signed_in("/art/" + replaced);
    const auto blue = get_signed_in("/art/" + kept);
    ASSERT_EQ(red.status, 200);
    ASSERT_EQ(blue.status, 200);

    // A folder image put in now has a later date than any before it, as a scan tells them apart.
    std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(std::chrono::system_clock::now()) +
                                  std::chrono::milliseconds(10));
    server.put_covers({{replaced, "green"}});
    // Taken once both covers have been fetched and before the sync, so that only requests caused
    // by the replacement are counted.
    const std::size_t before = server.requests_to("/rest/getCoverArt").size();
    const std::string status = sync();
    EXPECT_NE(round_of(status), round) << "pages drawn again ask for covers by another name";

    // The browser asks with the tag it holds: the new image for the one replaced, "no change" for the other.
    const auto green = get(fmt::format("/art/{}?v={}", replaced, round_of(status)),
                           {cookie(), {"If-None-Match", red.header("etag")}});
    EXPECT_EQ(green.status, 200);
    EXPECT_NE(green.body, red.body);
    EXPECT_TRUE(green.body.starts_with("\xff\xd8"));
    EXPECT_EQ(get(fmt::format("/art/{}?v={}", kept, round_of(status)),
                  {cookie(), {"If-None-Match", blue.header("etag")}})
                  .status,
              304);

    // The released servers' own images, or their heads where the date tells; the new image alone
    // where the records tell.
    const std::string version = GetParam();
    // With two covers held, 0.62 is asked for two heads and then the one changed image, 0.55 for
    // both images, and "next" for the changed one alone.
    const std::map<std::string, std::size_t> expected =
        version == "next"   ? std::map<std::string, std::size_t>{{"GET", 1}}
        : version == "0.55" ? std::map<std::string, std::size_t>{{"GET", 2}}
                            : std::map<std::string, std::size_t>{{"HEAD", 2}, {"GET", 1}};
    EXPECT_EQ(cover_requests(before), expected);

    // Asked about once after a sync, and no more until the next.
    const std::size_t checked = server.requests_to("/rest/getCoverArt").size();
    for (const std::string& album : {replaced, kept}) EXPECT_EQ(get_signed_in("/art/" + album).status, 200);
    // Leaves a check running in the background time to show up in the log; comparing at once could
    // pass too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.requests_to("/rest/getCoverArt").size(), checked);

    // Another start whose sync finds no scan since asks about none of them: the files say when they
    // were checked.
    start();
    sign_in();
    // Asked for before the sync and again after it, as neither may send a request upstream.
    for (const std::string& album : {replaced, kept}) EXPECT_EQ(get_signed_in("/art/" + album).status, 200);
    sync();
    for (const std::string& album : {replaced, kept}) EXPECT_EQ(get_signed_in("/art/" + album).status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.requests_to("/rest/getCoverArt").size(), checked);
}

INSTANTIATE_TEST_SUITE_P(Releases, CoverReleases, testing::Values("0.55", "0.62", "next"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "0.55"
                             // becomes "0_55".
                             std::string name = info.param;
                             std::ranges::replace(name, '.', '_');
                             return name;
                         });

}  // namespace
}  // namespace vantor::web::test
