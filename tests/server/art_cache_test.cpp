#include "server/art/art_cache.hpp"

#include "server/library_sync.hpp"
#include "support/manual_clock.hpp"
#include "support/server/printers.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <stdexcept>

namespace vantor {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

std::string big_endian(std::uint32_t number, int bytes) {
    std::string text;
    for (int i = bytes - 1; i >= 0; --i) text += static_cast<char>(number >> (8 * i) & 0xff);
    return text;
}

/// A PNG chunk: its length, type, data and a check that nothing here reads, but for the end's.
std::string png_chunk(std::string_view type, std::string_view data) {
    const std::string check = type == "IEND" ? "\xae\x42\x60\x82" : "CRC!";
    return big_endian(static_cast<std::uint32_t>(data.size()), 4) + std::string(type) + std::string(data) +
           check;
}

/// A JPEG segment: its marker and its length, which counts itself.
std::string jpeg_segment(char marker, std::string_view data) {
    return "\xff" + std::string(1, marker) + big_endian(static_cast<std::uint32_t>(data.size() + 2), 2) +
           std::string(data);
}

/// A GIF's data in sub-blocks of at most 255 bytes, and the empty one that ends them.
std::string gif_sub_blocks(std::string_view data) {
    std::string blocks;
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string_view block = data.substr(at, 255);
        blocks += static_cast<char>(block.size());
        blocks += block;
    }
    return blocks + std::string(1, '\0');
}

/// A noisy picture of 300 pixels square, as ffmpeg writes it with these options.
std::string ffmpeg_image(std::string_view options) {
    const test::TempDir dir;
    const Path path = dir / "image";
    const std::string command = fmt::format(
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
        "'nullsrc=s=300x300,geq=random(1)*255:128:128' "
        "-frames:v 1 {} '{}'",
        options, path.string());
    if (std::system(command.c_str()) != 0) throw std::runtime_error("ffmpeg failed: " + command);
    return test::file_bytes(path);
}

class Covers : public testing::Test {
  protected:
    /// The next cover request answers with these bytes and headers.
    void image(std::string_view body, std::string_view type = "image/png",
               std::string_view cache = "public, no-cache") const {
        server.answer("/rest/getCoverArt", body, type, 200, {{"Cache-Control", std::string(cache)}});
    }

    /// An album that the server knows, which has no art.
    std::string album_id() const {
        auto session = navidrome_login(server.url(), "demo", "demo");
        const auto albums = fetch_library_albums(*session, CancelFlag());
        return albums.value().value().at(0).id;
    }

    std::size_t cover_requests() const { return server.requests_to("/rest/getCoverArt").size(); }

    const test::TempDir home;
    const test::StandIn server{{"--reference", "3:6:2"}};
    const SubsonicClient client{server.url(), "demo", "s", "t"};
    test::ManualClock clock;
};

TEST_F(Covers, FetchesACoverOnceAcrossRestarts) {
    image("PNGBYTES");
    {
        ArtCache cache(home.path(), clock);
        EXPECT_EQ(cache.fetch(client, "al-1/2?x", 300), "PNGBYTES");
    }
    ArtCache restarted(home.path(), clock);
    const auto path = fetch_cover_art_task(client, "al-1/2?x", 300, restarted);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, restarted.file_path("al-1/2?x", 300));
    EXPECT_EQ(test::file_bytes(*path), "PNGBYTES");
    EXPECT_EQ(cover_requests(), 1U);
    EXPECT_THAT(test::file_names(home / "Library/Caches/vantor/art"), ElementsAre(path->filename().string()));
    // An id that differs only in what the file name drops is another cover.
    EXPECT_EQ(restarted.cached_file("al-12x", 300), std::nullopt);
    EXPECT_EQ(server.log().at(0).param("size"), "300");
}

// What a power cut left of a cover that an older build renamed into place before all its bytes
// reached the disk: no bytes, the first pages, or zeros where the last ones were to be.
TEST_F(Covers, ACoverLeftEmptyOrCutShortWhereItWasKeptIsFetchedAgain) {
    ArtCache cache(home.path(), clock);
    image("PNGBYTES");
    ASSERT_EQ(cache.fetch(client, "al-1", 300), "PNGBYTES");
    test::put_file(cache.file_path("al-1", 300), "");
    EXPECT_EQ(cache.cached_file("al-1", 300), std::nullopt);
    image("PNGBYTES");
    const auto path = cache.fetch_file(client, "al-1", 300);
    ASSERT_TRUE(path);
    EXPECT_EQ(test::file_bytes(*path), "PNGBYTES");
    EXPECT_EQ(cover_requests(), 2U);

    // Each format by its own end: a cut or zeroed end is told (but for a WebP's zeros, which lie
    // in its coded data), and an image that ends as its format ends is kept, whatever follows it.
    const std::string filler(6000, 'x');
    const std::string trailer(3000, 'T');
    const std::string png = "\x89PNG\r\n\x1a\n" + png_chunk("IHDR", std::string(13, '\1')) +
                            png_chunk("IDAT", filler) + png_chunk("IEND", "");
    // A scan's coded data holds 0xff only before a 0 or a restart marker; a progressive picture
    // comes in several scans, with tables between them.
    const std::string jpeg = "\xff\xd8" + jpeg_segment('\xe0', "JFIF") + jpeg_segment('\xda', "scan") +
                             filler + "\xff" + std::string(1, '\0') + "\xff\xd0" + filler +
                             jpeg_segment('\xc4', "\xff\xd9") + jpeg_segment('\xda', "scan") + filler +
                             "\xff\xd9";
    const std::string gif = "GIF89a" + std::string("\1\0\1\0\x80\0\0", 7) + std::string(6, '\3') +
                            std::string("\x2c\0\0\0\0\1\0\1\0\0\2", 11) + gif_sub_blocks(filler) + "\x3b";
    const std::string webp = "RIFF" + std::string("\x74\x17\0\0", 4) + "WEBP" + filler;  // 6004 bytes after 8
    // What cameras and editors write after an image's end: padding, or data of their own.
    for (const std::string& whole : {png, jpeg, gif, webp, jpeg + std::string(300, '\0'), jpeg + trailer,
                                     jpeg + std::string(5000, '\0'), png + trailer, gif + trailer}) {
        SCOPED_TRACE(testing::PrintToString(whole.substr(0, 4)) + " of " + std::to_string(whole.size()));
        const Path kept = cache.file_path("al-2", 300);
        test::put_file(kept, whole);
        EXPECT_EQ(cache.cached_file("al-2", 300), kept);
        for (const std::string& left :
             {whole.substr(0, 4096), whole.substr(0, 4096) + std::string(whole.size() - 4096, '\0')}) {
            if (whole == webp && left.size() == whole.size()) continue;
            test::put_file(kept, left);
            EXPECT_EQ(cache.cached_file("al-2", 300), std::nullopt) << left.size() << " bytes";
        }
    }
    // And as an encoder writes them, with a trailer after each.
    for (const char* made : {"-c:v mjpeg -q:v 2 -f mjpeg", "-c:v png -f image2 -update 1", "-c:v gif -f gif",
                             "-c:v mjpeg -f mjpeg -huffman 0"}) {
        SCOPED_TRACE(made);
        const std::string image = ffmpeg_image(made);
        const Path kept = cache.file_path("al-3", 300);
        test::put_file(kept, image + trailer);
        EXPECT_EQ(cache.cached_file("al-3", 300), kept);
        test::put_file(kept, image.substr(0, image.size() / 2));
        EXPECT_EQ(cache.cached_file("al-3", 300), std::nullopt);
    }
}

TEST_F(Covers, KeepsNoPlaceholderAndNoErrorBody) {
    ArtCache cache(home.path(), clock);
    const auto refused = [&](std::string_view id) {
        const bool missing = !cache.fetch(client, id, 300);
        clock.advance(601s);
        return missing;
    };
    // The server's error for an unknown id, then its placeholder for an album without art.
    EXPECT_TRUE(refused("unknown-id"));
    EXPECT_TRUE(refused(album_id()));
    image("x", "image/jpeg", "private, No-Store");
    EXPECT_TRUE(refused("a"));
    image("x", "Image/png");
    EXPECT_TRUE(refused("a"));
    image("x", "text/html");
    EXPECT_TRUE(refused("a"));
    image("", "image/png");
    EXPECT_TRUE(refused("a"));
    server.fault(
        R"({"path": "/rest/getCoverArt", "action": "status", "status": 500, "type": "image/png", "body": "x"})");
    EXPECT_TRUE(refused("a"));
    server.fault(
        R"({"path": "/rest/getCoverArt", "action": "cut", "after": 2, "body": "abcdef", "type": "image/png"})");
    EXPECT_TRUE(refused("a"));
    EXPECT_TRUE(test::file_names(cache.folder()).empty());
}

// A few kilobytes that decode to gigabytes would sit in the folder for good, and every decode would
// refuse them: an image whose header declares more than any cover needs is not kept.
TEST_F(Covers, KeepsNoImageLargerThanAnyCoverNeeds) {
    // A GIF's header, whose size the stand-in passes on as text.
    const auto gif = [](std::uint16_t side) {
        const std::string size{static_cast<char>(side & 0xff), static_cast<char>(side >> 8)};
        return "GIF89a" + size + size + std::string("\0\0\0", 3);
    };
    ArtCache cache(home.path(), clock);
    image(gif(0x7f7f), "image/gif");
    EXPECT_EQ(cache.fetch(client, "bomb", 300), std::nullopt);
    image(gif(600), "image/gif");
    EXPECT_EQ(cache.fetch(client, "cover", 300), gif(600));
    EXPECT_THAT(test::file_names(cache.folder()),
                ElementsAre(cache.file_path("cover", 300).filename().string()));
}

TEST_F(Covers, AsksAgainForAFailedCoverOnlyAfterTenMinutes) {
    ArtCache cache(home.path(), clock);
    EXPECT_EQ(cache.fetch(client, "unknown", 150), std::nullopt);
    clock.advance(599s);
    EXPECT_EQ(cache.fetch(client, "unknown", 150), std::nullopt);
    EXPECT_EQ(cover_requests(), 1U);
    clock.advance(1s);
    image("late");
    EXPECT_EQ(cache.fetch(client, "unknown", 150), "late");
    EXPECT_EQ(cover_requests(), 2U);
}

TEST_F(Covers, ForgetsOneIdOrEverything) {
    ArtCache cache(home.path(), clock);
    for (const char* name : {"id-150", "id-300", "id-2-150", "idx-150", "other-150"})
        test::put_file(cache.folder() / name, "x");

    cache.forget_key("id");
    EXPECT_EQ(cache.key_generation("id"), 1U);
    EXPECT_EQ(cache.key_generation("i.d"), 0U);
    // "id-2-150" is the cover of "id-2".
    EXPECT_THAT(test::file_names(cache.folder()), ElementsAre("id-2-150", "idx-150", "other-150"));
    EXPECT_EQ(dir_file_stats(cache.folder()), (DirStats{3, 3}));

    EXPECT_EQ(cache.clear(), 3U);
    EXPECT_EQ(dir_file_stats(cache.folder()), DirStats{});
    EXPECT_EQ(dir_file_stats(home / "nowhere"), DirStats{});
    EXPECT_EQ(clear_dir_files(home / "nowhere"), 0U);
}

TEST_F(Covers, ACoverClearedWhileItArrivesIsNotKept) {
    ArtCache cache(home.path(), clock);
    server.fault(R"({"path": "/rest/getCoverArt", "action": "stall", "after": 1, "seconds": 1, "body": "abc",
                     "type": "image/png"})");
    std::thread clearer([&] {
        while (cover_requests() == 0) std::this_thread::sleep_for(20ms);
        cache.clear();
    });
    EXPECT_EQ(cache.fetch(client, "a", 300), std::nullopt);
    clearer.join();
    EXPECT_TRUE(test::file_names(cache.folder()).empty());
}

// A kept cover carries the server's date: a head with the same date costs nothing more, a new date
// the image, which replaces the kept one only when it differs, as the placeholder does not after the
// server restarted.
TEST_F(Covers, AsksWhetherAKeptCoverIsStillTheServersImage) {
    ArtCache cache(home.path(), clock);
    const auto answer = [&](std::string_view body, std::string_view date) {
        server.answer("/rest/getCoverArt", body, "image/png", 200,
                      {{"Cache-Control", "public, max-age=315360000"}, {"Last-Modified", std::string(date)}});
    };
    const auto modified_secs = [&] {
        const auto written = std::filesystem::last_write_time(cache.file_path("al-1", 300));
        return std::chrono::floor<std::chrono::seconds>(std::chrono::file_clock::to_sys(written))
            .time_since_epoch()
            .count();
    };
    answer("placeholder", "Mon, 01 Jan 2024 00:00:00 GMT");
    ASSERT_EQ(cache.fetch(client, "al-1", 300), "placeholder");
    EXPECT_EQ(modified_secs(), 1'704'067'200);

    EXPECT_FALSE(cache.checked_in("al-1", 300, 0)) << "no round names a file";

    // An answer marks the file current in the round it was asked in, beside the server's date,
    // which is all that a build that knows no rounds reads.
    answer("", "Mon, 01 Jan 2024 00:00:00 GMT");
    EXPECT_EQ(cache.revalidate(client, "al-1", 300, CoverCheck::ByDate, 7), Revalidation::Unchanged);
    EXPECT_TRUE(cache.checked_in("al-1", 300, 7));
    EXPECT_EQ(modified_secs(), 1'704'067'200);
    answer("", "Tue, 02 Jan 2024 00:00:00 GMT");
    answer("placeholder", "Tue, 02 Jan 2024 00:00:00 GMT");
    EXPECT_EQ(cache.revalidate(client, "al-1", 300, CoverCheck::ByDate, 999'999'999),
              Revalidation::Unchanged);
    EXPECT_EQ(modified_secs(), 1'704'153'600);
    EXPECT_FALSE(cache.checked_in("al-1", 300, 7));
    EXPECT_TRUE(cache.checked_in("al-1", 300, 999'999'999));
    // A fetch after a sync is current in its round.
    cache.set_round(12);
    answer("another", "Tue, 02 Jan 2024 00:00:00 GMT");
    ASSERT_EQ(cache.fetch(client, "al-3", 300), "another");
    EXPECT_TRUE(cache.checked_in("al-3", 300, 12));
    const auto log = server.requests_to("/rest/getCoverArt");
    ASSERT_EQ(log.size(), 5U);
    EXPECT_EQ(log[1].method, "HEAD");
    EXPECT_EQ(log[2].method, "HEAD");
    EXPECT_EQ(log[3].method, "GET");

    // Where the date tells nothing, the image is fetched; an answer that is no image keeps the file.
    answer("the album's art", "Tue, 02 Jan 2024 00:00:00 GMT");
    EXPECT_EQ(cache.revalidate(client, "al-1", 300, CoverCheck::ByBytes), Revalidation::Replaced);
    server.answer("/rest/getCoverArt", R"({"subsonic-response": {"status": "failed"}})");
    EXPECT_EQ(cache.revalidate(client, "al-1", 300, CoverCheck::ByBytes), Revalidation::Failed);
    EXPECT_EQ(test::file_bytes(cache.file_path("al-1", 300)), "the album's art");
    EXPECT_EQ(cache.revalidate(client, "al-2", 300, CoverCheck::ByBytes), Revalidation::Failed)
        << "none kept";
}

TEST(CacheKey, NamesNothingOutsideItsFolderAndOneFileForEachKey) {
    const auto only_safe = testing::MatchesRegex("[A-Za-z0-9_-]+");
    for (const std::string_view key : {"al-1/2?x", "../../etc/passwd", "..\\é_~", "a/b", "ab", "a?b"})
        EXPECT_THAT(sanitize_cache_key(key), only_safe) << key;
    EXPECT_EQ(sanitize_cache_key("al-4f2a_9c1e"), "al-4f2a_9c1e");
    EXPECT_THAT(sanitize_cache_key("../../etc/passwd"), testing::StartsWith("etcpasswd_"));
    // Keys that differ only in what the name drops must not share a cover.
    EXPECT_NE(sanitize_cache_key("a/b"), sanitize_cache_key("ab"));
    EXPECT_NE(sanitize_cache_key("a/b"), sanitize_cache_key("a?b"));
    EXPECT_EQ(sanitize_cache_key("a/b"), sanitize_cache_key("a/b"));
    const ArtCache cache("/home/u");
    EXPECT_EQ(cache.file_path("x", 300), "/home/u/Library/Caches/vantor/art/x-300");
    EXPECT_EQ(cache.file_path("../x", 300).parent_path(), "/home/u/Library/Caches/vantor/art");
}

}  // namespace
}  // namespace vantor
