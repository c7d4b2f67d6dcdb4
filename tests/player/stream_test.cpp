#include "decoding/decoder.hpp"
#include "player/engine/background.hpp"
#include "player/source/download.hpp"
#include "player/source/stream_file.hpp"
#include "player/waveform/peaks.hpp"
#include "support/player/audio_files.hpp"
#include "support/player/audio_server.hpp"
#include "support/player/engine_rig.hpp"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>
#include <thread>

namespace vantor {
namespace {

using test::Pcm;
using testing::HasSubstr;
using testing::Not;

class Stream : public testing::Test {
  protected:
    test::EngineRig rig;
    Path served = rig.home / "served";
    test::AudioServer server{served};

    PlaySource source(std::string_view file, std::string_view query, std::string id = "track") const {
        // The credentials ride in the URL, as the server's stream URLs carry them.
        const std::string shape = query.empty() ? "t=secret-token" : fmt::format("{}&t=secret-token", query);
        return PlaySource{.track_id = std::move(id), .url = server.url(file, shape), .suffix = "flac"};
    }

    void play(PlaySource played, std::uint64_t request = 1) {
        rig.send(command::Play{PlayRequest{std::nullopt, std::move(played), {}, request}});
    }

    /// The bytes of the download in progress; 0 when there is none.
    std::uintmax_t downloaded() const {
        std::uintmax_t size = 0;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(stream_cache_dir(), ignored)) {
            size = std::max(size, entry.file_size(ignored));
        }
        return size;
    }
};

TEST_F(Stream, PlaysLongBeforeTheDownloadEnds) {
    const Pcm pcm = test::sine(440, 12.0, 44100, 2);
    for (const char* name : {"track.flac", "track.mp3"}) {
        test::encode(pcm, served / name);
        const auto size = std::filesystem::file_size(served / name);
        for (const char* shape : {"rate=30000", "rate=30000&chunked=1"}) {
            play(source(name, shape));
            ASSERT_EQ(rig.events_of<event::TrackStarted>().size(), 1U) << name << " " << shape;
            EXPECT_LT(downloaded(), size / 2) << name << " " << shape;
            const std::vector<float> heard = rig.render(44100);
            EXPECT_LT(downloaded(), size) << name << " " << shape;
            EXPECT_NEAR(test::dominant_hz(heard, 2, 44100, 440), 440, 1);
            rig.send(command::Stop{});
            // The device calls the stopped output on while it fades.
            rig.render(1024);
            rig.take_events();
            // The next round measures its own download: the stopped one and its waveform let go of
            // their file first, which on a slow machine can take a while.
            ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(30)));
            ASSERT_EQ(downloaded(), 0U);
        }
    }
}

TEST_F(Stream, ASeekInsideTheDownloadedPartDoesNotWait) {
    const Pcm pcm = test::sine(440, 10.0, 44100, 2);
    test::encode(pcm, served / "track.flac");
    const auto size = std::filesystem::file_size(served / "track.flac");
    play(source("track.flac", "rate=20000&chunked=1"));
    rig.render(3 * 44100);
    rig.send(command::Seek{1.0});
    // Past its fade in the sound is exact. (The long render left nothing in the ring to fade out on.)
    constexpr std::size_t fade = 221;
    const std::vector<float> heard = rig.render(44100);
    EXPECT_LT(downloaded(), size);
    EXPECT_TRUE(std::equal(heard.begin() + 2 * fade, heard.end(), pcm.samples.begin() + 2 * (44100 + fade)));
    rig.send(command::Seek{0.25});
    const std::vector<float> again = rig.render(1000);
    // This time what played fades out first.
    EXPECT_TRUE(std::equal(again.begin() + 4 * fade, again.end(), pcm.samples.begin() + 2 * (11025 + fade)));
}

TEST_F(Stream, ASeekBackFromAJoinedStreamWaitsForNoneOfItsDownload) {
    // The first track is heard to its last second with the second, still downloading, joined behind
    // it. The seek back takes the second out of the ring and rewinds it, within what has come.
    const Pcm first = test::sine(440, 1.5, 44100, 2);
    const Pcm second = test::sine(660, 10.0, 44100, 2);
    test::encode(first, rig.home / "a.flac");
    test::encode(second, served / "b.flac");
    const auto size = std::filesystem::file_size(served / "b.flac");
    rig.send(command::Play{PlayRequest{std::nullopt,
                                       test::EngineRig::file_source(rig.home / "a.flac", "a"),
                                       {source("b.flac", "rate=20000&chunked=1", "b")},
                                       1}});
    // The first track is all in the ring at once; what the ring holds beyond it is the second's.
    rig.turn_until([&] { return rig.status().buffer_fill > 0.8F; });
    rig.render(4410);
    rig.send(command::Seek{0.5});
    EXPECT_LT(downloaded(), size) << "the seek waited for the download";
    constexpr std::size_t fade = 221;
    std::vector<float> heard;
    while (heard.size() < 2U * (44100 + 4410)) {
        const std::vector<float> block = rig.render(512);
        heard.insert(heard.end(), block.begin(), block.end());
    }
    const std::size_t from = 22050 + fade;
    EXPECT_TRUE(std::equal(first.samples.begin() + 2 * from, first.samples.end(), heard.begin() + 4 * fade));
    const auto joined = heard.begin() + 4 * fade + 2 * (first.frames() - from);
    EXPECT_TRUE(std::equal(joined, heard.end(), second.samples.begin()));
}

TEST_F(Stream, ASkipWhileTheNextEntryIsStillOpeningIsHeardFromItsFirstSampleAndLeavesNothing) {
    // The next entry comes so slowly that it is still being opened when the listener skips past it.
    const Pcm first = test::sine(440, 3.0, 44100, 2);
    const Pcm skipped_to = test::sine(660, 0.5, 44100, 2);
    test::encode(first, rig.home / "a.flac");
    test::encode(test::sine(550, 10.0, 44100, 2), served / "b.flac");
    test::encode(skipped_to, rig.home / "c.flac");
    rig.send(command::Play{PlayRequest{std::nullopt,
                                       test::EngineRig::file_source(rig.home / "a.flac", "a"),
                                       {source("b.flac", "rate=2000&chunked=1", "b")},
                                       1}});
    rig.render(4410);
    ASSERT_FALSE(rig.status().next_ready);
    rig.send(command::Play{
        PlayRequest{std::nullopt, test::EngineRig::file_source(rig.home / "c.flac", "c"), {}, 2}});
    // The first track fades out, then the one skipped to is heard from its first sample.
    constexpr std::size_t fade = 221;
    const std::vector<float> heard = rig.play_out();
    EXPECT_TRUE(
        test::plays_exactly(std::vector<float>(heard.begin() + 2 * fade, heard.end()), skipped_to.samples));
    // What was opened for the entry skipped past ends, and leaves no file behind.
    EXPECT_TRUE(wait_for_background_threads(std::chrono::seconds(5)));
    EXPECT_EQ(downloaded(), 0U);
}

TEST_F(Stream, EveryFormatPlaysFromTheServer) {
    const Pcm pcm = test::sine(440, 1.5, 44100, 2);
    std::uint64_t request = 0;
    for (const char* name : {"track.flac", "track.wav", "track.alac.m4a", "track.mp3", "track.m4a"}) {
        test::encode(pcm, served / name);
        // The server sends an MP3 as it is stored with its length; without one, and with the file
        // still arriving as it opens, its end padding is not cut off.
        const bool lengthed = std::string_view(name) == "track.mp3";
        PlaySource played = source(name, lengthed ? "" : "chunked=1", name);
        played.suffix = std::string_view(name).substr(std::string_view(name).rfind('.') + 1);
        play(played, ++request);
        std::vector<float> heard = rig.play_out();
        ASSERT_EQ(rig.events_of<event::PlaybackFailed>().size(), 0U) << name;
        if (std::string_view(name) == "track.mp3" || std::string_view(name) == "track.m4a") {
            while (!heard.empty() && heard.back() == 0) heard.pop_back();
            EXPECT_NEAR(static_cast<double>(heard.size()), static_cast<double>(pcm.samples.size()), 4)
                << name;
            EXPECT_NEAR(test::dominant_hz(heard, 2, 44100, 440), 440, 1) << name;
        } else {
            EXPECT_TRUE(test::plays_exactly(heard, pcm.samples)) << name;
        }
    }
}

TEST_F(Stream, AFinishedDownloadPlaysWholeAndLeavesItsPeaks) {
    const Pcm pcm = test::sine(440, 1.5, 44100, 2);
    test::encode(pcm, served / "track.flac");
    play(source("track.flac", ""));
    EXPECT_TRUE(test::plays_exactly(rig.play_out(), pcm.samples));
    ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
    rig.turn();
    const auto peaks = rig.events_of<event::Peaks>();
    ASSERT_EQ(peaks.size(), 1U);
    EXPECT_EQ(peaks[0].peaks.overall.size(), 160U);
    EXPECT_EQ(find_cached_peaks("track"), peaks[0].peaks);
    EXPECT_TRUE(test::file_names(stream_cache_dir()).empty());

    // The next play sends the cached peaks first.
    play(source("track.flac", ""), 2);
    ASSERT_FALSE(rig.events_of<event::Peaks>().empty());
}

TEST_F(Stream, BrokenDownloadsEndWithTheirReasonAndNoPeaks) {
    test::encode(test::sine(440, 4.0, 44100, 2), served / "track.flac");
    test::put_file(served / "notes.flac", "ffconcat version 1.0\nfile 'track.flac'\n");
    // The server sends what stops a track as a reply of its interface, at status 200.
    const auto reply = [](int code, std::string_view message) {
        return fmt::format(R"({{"subsonic-response":{{"status":"failed","version":"1.16.1",)"
                           R"("error":{{"code":{},"message":"{}"}}}}}})",
                           code, message);
    };
    test::put_file(served / "gone.flac",
                   reply(0, "Internal Server Error: open /music/a: no such file or directory"));
    test::put_file(served / "purged.flac", reply(70, "data not found"));
    struct Case {
        PlaySource played;
        std::string message;
    };
    const Case cases[] = {
        {source("track.flac", "stall_after=20000"), "read packet failed: stream stalled"},
        {source("track.flac", "cut_after=20000"), "read packet failed: stream read error"},
        {source("track.flac", "cut_after=20000&chunked=1"), "read packet failed: stream read error"},
        {source("track.flac", "stall_after=0"), "probe audio failed: stream stalled"},
        {source("track.flac", "status=404"), "stream returned HTTP 404"},
        {source("absent.flac", ""), "stream returned HTTP 404"},
        {source("notes.flac", ""), "probe audio failed"},
        {source("gone.flac", "type=application/json"), "the track's file is missing on the server"},
        {source("purged.flac", "type=application/json"), "the server no longer has this track"},
        {PlaySource{.track_id = "x", .url = "http://127.0.0.1:1/track.flac?t=secret-token"},
         "stream request failed"},
    };
    std::uint64_t request = 10;
    for (const Case& c : cases) {
        play(c.played, ++request);
        const std::vector<float> heard = rig.play_out(10);
        const auto failed = rig.events_of<event::PlaybackFailed>();
        ASSERT_EQ(failed.size(), 1U) << c.message;
        EXPECT_THAT(failed[0].message, testing::StartsWith(c.message));
        EXPECT_EQ(failed[0].request_id, request);
        EXPECT_THAT(failed[0].message, Not(HasSubstr("secret-token")));
        EXPECT_THAT(failed[0].message, Not(HasSubstr(".flac")));
        // What arrived before the break plays, and nothing louder than the music.
        for (const float x : heard) ASSERT_LE(std::abs(x), 0.51F) << c.message;
        rig.send(command::Stop{});
        rig.take_events();
    }
    ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
    EXPECT_FALSE(find_cached_peaks("track"));
    EXPECT_TRUE(rig.events_of<event::Peaks>().empty());

    // Without its decoding module a stream fails as one that isn't audio.
    rig.links.decoding_module = served / "gone" / "vantor-decoding.so";
    rig.worker = std::make_unique<AudioWorker>(rig.links);
    play(source("track.flac", ""), ++request);
    rig.play_out(10);
    const auto failed = rig.events_of<event::PlaybackFailed>();
    ASSERT_EQ(failed.size(), 1U);
    EXPECT_THAT(failed[0].message,
                testing::StartsWith("probe audio failed: the decoding module can't be opened"));
}

TEST_F(Stream, DownloadsAWholeBodyForKeeping) {
    test::put_file(served / "kept.bin", std::string(300'000, 'k'));
    struct Case {
        std::string shape;
        std::optional<std::string> failure;
        std::uint16_t status = 200;
    };
    const Case cases[] = {
        {"rate=2000000", std::nullopt},
        {"rate=2000000&chunked=1", std::nullopt},
        {"cut_after=100000", "stream read error"},
        // A refused answer is the server's word, not a broken transfer, and nothing of it is kept.
        {"status=404", std::nullopt, 404},
    };
    for (const auto& [shape, failure, expected] : cases) {
        auto file = create_stream_file(rig.home / "keep" / stream_file_name("k"), std::nullopt,
                                       std::chrono::seconds(15));
        ASSERT_TRUE(file);
        const http::Client client;
        std::uint16_t heard_status = 0;
        const auto whole =
            download_body(client, http::Request{.url = server.url("kept.bin", shape)}, file->writer,
                          [&](const DownloadHead& head) { heard_status = head.status; });
        if (expected != 200) {
            EXPECT_EQ(heard_status, expected) << shape;
            EXPECT_EQ(whole, false) << shape;
            EXPECT_FALSE(file->reader.complete()) << shape;
            continue;
        }
        std::string got(400'000, '\0');
        std::size_t total = 0;
        Result<std::size_t> count = 0;
        while ((count = file->reader.read(std::span(got).subspan(total))) && *count > 0) total += *count;
        if (failure) {
            EXPECT_FALSE(whole) << shape;
            ASSERT_FALSE(count) << shape;
            EXPECT_THAT(count.error(), testing::StartsWith(*failure));
        } else {
            EXPECT_EQ(whole, true) << shape;
            EXPECT_EQ(total, 300'000U) << shape;
            EXPECT_EQ(file->reader.known_size(), 300'000U);
        }
    }
}

TEST(StreamFile, ReaderWaitsForTheWriterAndReportsItsEnd) {
    const test::TempDir dir;
    struct Case {
        std::function<void(StreamWriter&)> end;
        std::string error;
    };
    const Case cases[] = {
        {[](StreamWriter& writer) { writer.finish(); }, ""},
        {[](StreamWriter& writer) { writer.fail("cancelled"); }, "cancelled"},
        {[](StreamWriter&) {}, "stream closed unexpectedly"},
    };
    int round = 0;
    for (const Case& c : cases) {
        auto file =
            create_stream_file(dir / fmt::format("{}.tmp", round++), std::nullopt, std::chrono::seconds(5));
        ASSERT_TRUE(file);
        std::thread writer([&, w = std::move(file->writer)]() mutable {
            ASSERT_TRUE(w.write_chunk("hello "));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ASSERT_TRUE(w.write_chunk("world"));
            c.end(w);
        });
        StreamReader& reader = file->reader;
        std::string got;
        char buffer[4];
        for (;;) {
            const auto count = reader.read(buffer);
            if (!count) {
                EXPECT_EQ(count.error(), c.error);
                break;
            }
            if (*count == 0) {
                EXPECT_EQ(c.error, "");
                break;
            }
            got.append(buffer, *count);
        }
        writer.join();
        EXPECT_EQ(got, "hello world");
    }
}

TEST(StreamFile, AConvertedStreamOpensOnItsFirstChunk) {
    // A server's converter sends its first chunk, then the next only as fast as it encodes: the
    // track's first sound must not wait for more than the first chunk holds.
    const test::TempDir dir;
    test::encode(test::sine(440, 4.0, 44100, 2), dir / "a.converted.mp3");
    std::ifstream in((dir / "a.converted.mp3").string(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    constexpr std::size_t first_chunk = 16384;
    ASSERT_GT(bytes.size(), 3 * first_chunk);

    auto file = create_stream_file(dir / "a.tmp", std::nullopt, std::chrono::milliseconds(300));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->writer.write_chunk(std::string_view(bytes).substr(0, first_chunk)));
    auto decoder =
        OpenedDecoder::open(std::make_unique<StreamReader>(std::move(file->reader)), "mp3", std::nullopt);
    ASSERT_TRUE(decoder) << decoder.error();
    // Had the opening waited for more, the reader would have called the stream stalled.
    ASSERT_TRUE(file->writer.write_chunk(std::string_view(bytes).substr(first_chunk)));
    file->writer.finish();
    std::size_t frames = 0;
    std::vector<float> samples;
    for (;;) {
        samples.clear();
        const DecodeOutcome outcome = (*decoder)->decode_next(samples);
        ASSERT_NE(outcome.step, DecodeStep::Failed) << outcome.error;
        if (outcome.step == DecodeStep::End) break;
        frames += samples.size() / 2;
    }
    EXPECT_NEAR(static_cast<double>(frames), 4.0 * 44100, 1152);
}

TEST(StreamFile, SeeksWaitForTheirBytesAndStallsEndTheWait) {
    const test::TempDir dir;
    auto file = create_stream_file(dir / "a.tmp", std::nullopt, std::chrono::milliseconds(100));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->writer.write_chunk("0123456789"));
    EXPECT_EQ(file->reader.seek(4), 4U);
    EXPECT_FALSE(file->reader.known_size());
    EXPECT_EQ(file->reader.seek(20).error(), "stream stalled");
    EXPECT_EQ(file->writer.write_chunk("more").error(), "stream stalled");

    auto finished = create_stream_file(dir / "b.tmp", 99, std::chrono::milliseconds(100));
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->reader.known_size(), 99U);
    ASSERT_TRUE(finished->writer.write_chunk("abc"));
    finished->writer.finish();
    EXPECT_EQ(finished->reader.known_size(), 3U);
    EXPECT_EQ(finished->reader.seek(10), 10U);
    char buffer[4];
    EXPECT_EQ(finished->reader.read(buffer), 0U);

    EXPECT_THAT(stream_file_name("?!"), testing::MatchesRegex("_[0-9a-f]+-[0-9]+\\.tmp"));
}

TEST(StreamFile, TheFileGoesWithItsLastHolder) {
    const test::TempDir dir;
    const Path path = dir / "x.tmp";
    {
        auto file = create_stream_file(path, std::nullopt, std::chrono::seconds(1));
        ASSERT_TRUE(file);
        EXPECT_TRUE(std::filesystem::exists(path));
        const std::string first = stream_file_name("a b");
        const std::string second = stream_file_name("a b");
        EXPECT_NE(first, second);
        EXPECT_THAT(first, testing::StartsWith("ab_"));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace vantor
