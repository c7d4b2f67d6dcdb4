// The demo library, as the stand-in server serves it to the player and the demo.

#include "server/art/art_cache.hpp"
#include "server/library_sync.hpp"
#include "support/server/printers.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::StartsWith;

TEST(DemoLibrary, StreamsRangesTranscodesAndServesCovers) {
    const test::TempDir dir;
    const test::StandIn server({"--demo", dir / "demo", "--demo-albums", "3"});
    auto session = navidrome_login(server.url(), "demo", "demo");
    ASSERT_TRUE(session);
    const auto albums = fetch_library_albums(*session, CancelFlag());
    const auto tracks = fetch_library_tracks(*session, CancelFlag());
    ASSERT_TRUE(albums && *albums && tracks && *tracks);
    ASSERT_EQ((*albums)->size(), 3U);
    const Track& track = (*tracks)->front();
    const SubsonicClient client = session->subsonic_client();
    const http::Client http;

    // The pairs are taken by value so that the track's id can be put in front of them; each call
    // asks for the same track.
    const auto stream = [&](FormPairs pairs, std::string range) {
        pairs.emplace(pairs.begin(), "id", track.id);
        return http.send(
            {.url = client.method_url("stream", pairs), .headers = {{"Range", std::move(range)}}});
    };
    // Both ends of a byte range are included, so 0-99 is 100 bytes.
    const auto part = stream({{"format", "raw"}}, "bytes=0-99");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body.size(), 100U);
    EXPECT_EQ(part->headers.find("Content-Range"), fmt::format("bytes 0-99/{}", track.size.value()));
    // The range starts one past the last byte: a file of 5000 bytes ends at 4999, so bytes=5000-
    // can't be met.
    EXPECT_EQ(stream({{"format", "raw"}}, fmt::format("bytes={}-", *track.size))->status, 416);

    // The format asked for must differ from the track's own, or there would be nothing to
    // transcode.
    const bool mp3 = track.suffix == "mp3";
    const auto transcoded = stream({{"format", mp3 ? "opus" : "mp3"}, {"maxBitRate", "96"}}, "bytes=0-99");
    ASSERT_TRUE(transcoded);
    // The range is ignored for a transcoded stream: the whole of it comes with status 200, without
    // a length and with ranges declared unsupported.
    EXPECT_EQ(transcoded->status, 200);
    EXPECT_EQ(transcoded->headers.find("Content-Length"), std::nullopt);
    EXPECT_EQ(transcoded->headers.find("Accept-Ranges"), "none");
    EXPECT_GT(transcoded->body.size(), 1000U);

    ArtCache covers(dir.path());
    const auto cover = covers.fetch(client, "al-" + (*albums)->front().id + "_0", 300);
    ASSERT_TRUE(cover);
    // FF D8 are the two bytes that open every JPEG file.
    EXPECT_THAT(*cover, StartsWith("\xFF\xD8"));
    // The age is in seconds: 3650 days of 86,400 seconds, about ten years.
    EXPECT_EQ(server.requests_to("/rest/getCoverArt").back().response_headers.at("cache-control"),
              "public, max-age=315360000");
}

}  // namespace
}  // namespace vantor
