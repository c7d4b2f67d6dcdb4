/*
 * Plays synthesised sine tones through the playback engine on a fake output device and compares
 * what comes out, mostly sample for sample, with the tones that went in. A test encodes tones into
 * files, sends commands such as Play, Prefetch or Seek, then renders frames from the device and
 * reads the status and the events. Opening and joining the next track goes on in background
 * threads, so tests that depend on a join wait for them before they render. Events pile up until
 * they are taken, so a loop that waits for an event must first clear those of its earlier pass.
 * Samples are interleaved: in stereo a position in frames is doubled to index the heard vector.
 */
#include "decoding/decoder.hpp"
#include "player/dsp/equalizer.hpp"
#include "player/engine/background.hpp"
#include "support/player/audio_files.hpp"
#include "support/player/engine_rig.hpp"

#include <gmock/gmock.h>

#include <cmath>

namespace vantor {
namespace {

using test::Pcm;
using testing::HasSubstr;

/// An interruption fades out over 5 ms and back in over as many: 221 frames at 44.1 kHz.
constexpr std::size_t fade_frames = 221;

// GoogleTest builds a new fixture for each test, so the rig's device, files and events start
// afresh there. Within one test, loop passes share the rig: its open output, its files and
// whatever events have not been taken.
class Engine : public testing::Test {
  protected:
    test::EngineRig rig;

    /// A file of the music folder, with a name that needs escaping in a URL.
    Path music(std::string_view name) const {
        // The same name gives the same path each time, so a test can find again the file that
        // encoded() wrote, to copy it, cut it short or patch its bytes.
        return rig.home / "Music" / "Åsa & Co" / fmt::format("01 Début {}", name);
    }

    // The encoder is given nothing but the samples and the path, so the ending of the name picks
    // the format: "track.wv" and "track.alac.m4a" differ in nothing else here.
    PlaySource encoded(const Pcm& pcm, std::string_view name, std::string id) const {
        const Path path = music(name);
        test::encode(pcm, path);
        return test::EngineRig::file_source(path, std::move(id));
    }

    // Names at most one following entry. Tests that need two behind the first build the
    // PlayRequest themselves. The request number comes back in the events, so tests that play
    // several times pass different ones to tell them apart.
    void play(PlaySource source, std::optional<PlaySource> next = std::nullopt, std::uint64_t request = 1,
              std::optional<double> start_at = std::nullopt) {
        rig.send(command::Play{PlayRequest{start_at, std::move(source), listed(std::move(next)), request}});
    }

    /// The tracks the listener was told of, in order.
    std::vector<std::string> started_ids() const {
        std::vector<std::string> ids;
        for (const auto& started : rig.events_of<event::TrackStarted>()) ids.push_back(started.track_id);
        return ids;
    }

    // No entry becomes an empty list, not a list with an empty entry. A Prefetch made from it
    // therefore says that nothing follows, which drops an entry named earlier.
    static std::vector<PlaySource> listed(std::optional<PlaySource> source) {
        if (!source) return {};
        return {*std::move(source)};
    }
};

// Plays the same tone through each lossless format and expects the identical samples, so a wrong
// delay, length or rounding in one decoder shows up under that file's name.
TEST_F(Engine, LosslessFilesPlaySampleForSample) {
    const Pcm source = test::sine(1000, 1.5, 44100, 2);
    for (const char* name : {"track.flac", "track.wav", "track.alac.m4a", "track.wv"}) {
        play(encoded(source, name, name));
        EXPECT_TRUE(test::plays_exactly(rig.play_out(), source.samples)) << name;
    }
    // A server without a transcoder answers a request for FLAC with the WavPack file as it is.
    const Path arrived = music("arrived.flac");
    // The bytes are WavPack while the name says FLAC, so a suffix read from the name would give
    // "flac" and fail the check below, which must come before the track is played out: the suffix
    // is gone once playback ends.
    std::filesystem::copy_file(music("track.wv"), arrived);
    play(test::EngineRig::file_source(arrived, "arrived"));
    EXPECT_EQ(rig.status().source_suffix, "wv") << "the status says what arrived";
    EXPECT_TRUE(test::plays_exactly(rig.play_out(), source.samples));
    EXPECT_FALSE(rig.status().source_suffix);
    // Four formats and the renamed file make five, since no pass of the loop takes its events
    // away.
    EXPECT_EQ(rig.events_of<event::Ended>().size(), 5U);
    EXPECT_EQ(rig.status().state, PlaybackState::Stopped);
}

// Cuts one continuous sine in two and plays the halves as separate tracks. A frame lost, doubled
// or faded at the join would make the result differ from the uncut tone.
TEST_F(Engine, JoinsTwoTracksWithoutLosingASample) {
    const Pcm whole = test::sine(440, 3.0, 44100, 2);
    // 56789 is no multiple of the 1000 frames rendered at a time, so the join falls inside a
    // block, between 56000 and 57000, and not on its edge.
    const Pcm first = whole.slice(0, 56789);
    const Pcm second = whole.slice(56789, whole.frames() - 56789);
    play(encoded(first, "a.flac", "a"), encoded(second, "b.flac", "b"));
    // Lets the work that Play started for the second track finish before the first frame is
    // rendered. Without the wait, the join would depend on how the threads happen to be scheduled.
    ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));

    std::vector<float> heard = rig.render(1000);
    std::optional<std::size_t> switched_at;
    while (rig.events_of<event::Ended>().empty()) {
        const auto block = rig.render(1000);
        // Taken before the block is appended, so it is the frame at which the block starts. The
        // sizes are multiples of 1000, and the one value that passes both bounds below is 57000,
        // the first block wholly past the join. A status that turned while the block from 56000
        // was rendered would give 56000 and fail.
        if (!switched_at && rig.status().track_id == "b") switched_at = heard.size() / 2;
        heard.insert(heard.end(), block.begin(), block.end());
    }
    EXPECT_TRUE(test::plays_exactly(heard, whole.samples));
    // The status turns to the next track only once the listener is there.
    ASSERT_TRUE(switched_at);
    EXPECT_GE(*switched_at, 56789U);
    EXPECT_LT(*switched_at, 56789U + 1000);
    const auto started = rig.events_of<event::TrackStarted>();
    ASSERT_EQ(started.size(), 2U);
    // Only the joined track is marked gapless; the one that Play itself starts is not. The joined
    // one still carries the number of the request that named it.
    EXPECT_FALSE(started[0].gapless);
    EXPECT_TRUE(started[1].gapless);
    EXPECT_EQ(started[1].track_id, "b");
    EXPECT_EQ(started[1].request_id, 1U);
}

// By the time of the seek the ring already holds samples of the second track. The seek must
// discard them, play the first track from the new place and join the second behind it once more.
TEST_F(Engine, ASeekNearTheEndIsHonouredThoughTheNextTrackIsJoined) {
    const Pcm first = test::sine(440, 1.5, 44100, 2);
    const Pcm second = test::sine(660, 1.0, 44100, 2);
    // Back into the track, within its last second, and past its end, which lands 0.05 s before it.
    for (const double target : {0.5, 1.2, 9.0}) {
        play(encoded(first, "a.flac", "a"), encoded(second, "b.flac", "b"));
        ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
        rig.render(4410);
        rig.turn();
        // The whole first track is in the ring, and the second is joined behind it.
        ASSERT_TRUE(rig.status().track_id == "a" && !rig.status().next_ready);
        rig.send(command::Seek{target});
        // The track lasts 1.5 s, so 9.0 lands at 1.45, while 0.5 and 1.2 are kept as they are.
        const double landed = std::min(target, 1.45);
        EXPECT_NEAR(rig.status().position_secs, landed, 1e-9) << target;

        const std::vector<float> heard = rig.play_out();
        // The first frame heard at full level after the fade in. For a landing at 1.45 s this is
        // 63945 + 221 = 64166, which leaves 1984 frames of the first track before the second.
        const auto from = static_cast<std::size_t>(std::llround(landed * 44100)) + fade_frames;
        const std::vector<float> expected =
            test::concat(first.slice(from, first.frames() - from), second).samples;
        // Skips 4 * 221 values: 221 stereo frames of the old place fading out, then 221 of the new
        // place fading in. Both are scaled by the fade and can't match the source.
        EXPECT_TRUE(
            test::plays_exactly(std::vector<float>(heard.begin() + 4 * fade_frames, heard.end()), expected))
            << target;
        const auto started = rig.events_of<event::TrackStarted>();
        ASSERT_FALSE(started.empty());
        EXPECT_EQ(started.back().track_id, "b");
        EXPECT_TRUE(started.back().gapless);
        // Clears this pass's events; otherwise the next pass would find the TrackStarted for "b"
        // from this one and pass without a join.
        rig.take_events();
    }
}

// Sends a new list of what follows when the earlier choice is already joined in the ring but not
// yet heard. The listener must hear the new choice straight after the first track, and no frame of
// the replaced one.
TEST_F(Engine, ANextEntryChangedAfterTheJoinTakesTheJoinedOnesPlaceWithoutAGap) {
    const Pcm whole = test::sine(440, 2.5, 44100, 2);
    const Pcm first = whole.slice(0, 44100);
    // Continues the sine exactly where the first track stops, so in the case that uses it the two
    // together must equal the uncut tone, across the replaced join.
    const Pcm moved = whole.slice(44100, whole.frames() - 44100);
    const Pcm joined = test::sine(660, 1.0, 44100, 2);
    struct Case {
        const char* what;
        // The entry sent with Prefetch after the join; none means that playback ends with the
        // first track.
        std::optional<PlaySource> next;
        std::vector<float> heard;
        std::vector<std::string> started;
    };
    const PlaySource b = encoded(joined, "b.flac", "b");
    const Case cases[] = {
        {"another entry moved up", encoded(moved, "c.flac", "c"), whole.samples, {"a", "c"}},
        {"the same entry", b, test::concat(first, joined).samples, {"a", "b"}},
        {"the entry removed", std::nullopt, first.samples, {"a"}},
    };
    for (const Case& each : cases) {
        play(encoded(first, "a.flac", "a"), b);
        ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
        std::vector<float> heard = rig.render(4410);
        rig.turn();
        // The whole first track is in the ring, and the next is joined behind it.
        ASSERT_GT(rig.status().buffer_fill, 0.6F) << each.what;
        rig.send(command::Prefetch{listed(each.next)});
        // The replacement is opened in the background as well. The wait gives it time to be joined
        // while the ring still has the first track to play.
        ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
        const std::vector<float> rest = rig.play_out();
        heard.insert(heard.end(), rest.begin(), rest.end());
        EXPECT_TRUE(test::plays_exactly(heard, each.heard)) << each.what;
        // The replaced "b" must not be announced either: a track counts as started when the
        // listener reaches it, not when it is joined.
        EXPECT_EQ(started_ids(), each.started) << each.what;
        rig.take_events();
    }
}

// Lossy codecs add padding before and after the sound, so exact samples can't be expected. Instead
// the test checks where the sound begins, how long both tracks last together and that the waveform
// runs on across the join.
TEST_F(Engine, LossyTracksJoinAtTheirExactLengthWithoutAClick) {
    const Pcm whole = test::sine(440, 4.0, 44100, 2, 0.4);
    const Pcm first = whole.slice(0, 88200);
    const Pcm second = whole.slice(88200, whole.frames() - 88200);
    // A converted MP3 states neither its encoder's delay nor its length: the record's length ends it.
    // Opus plays at 48 kHz and reaches the output through the resampler.
    // What other programs leave after the sound (zero bytes, a tag at the end, bytes after a WAV's
    // data) or before it (junk between an MP3's tags and its first frame) is no part of it.
    for (const char* format : {"mp3", "m4a", "itunes.m4a", "ogg", "opus", "converted.mp3", "zeros.mp3",
                               "zeros.converted.mp3", "id3v1.mp3", "ape.mp3", "lyrics3.mp3", "junk.mp3",
                               "id3end.flac", "id3end.wav", "junk.wav", "opus.mka"}) {
        PlaySource a = encoded(first, fmt::format("a.{}", format), "a");
        PlaySource b = encoded(second, fmt::format("b.{}", format), "b");
        // Both records state 2 s, which is the true length of the 88200 frames. Formats that don't
        // carry their own length need it to know where the padding begins.
        a.duration_secs = 2;
        b.duration_secs = 2;
        play(a, b);
        ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
        std::vector<float> heard = rig.play_out();
        // Takes the first value above 0.001 as the start of the sound. It must come within 64
        // stereo frames, about 1.5 ms, so encoder delay left in at the start would fail.
        const auto onset =
            std::find_if(heard.begin(), heard.end(), [](float x) { return std::abs(x) > 1e-3F; });
        EXPECT_LT(onset - heard.begin(), 2 * 64) << format;
        while (!heard.empty() && heard.back() == 0) heard.pop_back();
        // The output takes the rate of what it plays.
        const std::size_t rate = std::string_view(format).starts_with("opus") ? 48000 : 44100;
        // Two channels for 4 s: 352800 values at 44.1 kHz and 384000 at 48 kHz, within 64 frames.
        // Trailing silence is trimmed first, so what the last rendered block adds doesn't count.
        EXPECT_NEAR(static_cast<double>(heard.size()), 2.0 * 4 * rate, 2 * 64) << format;
        // 2000 frames on either side of the join at 2 s; at 44.1 kHz these are frames 86200 to
        // 90200.
        const std::vector<float> join(heard.begin() + 2 * (2 * rate - 2000),
                                      heard.begin() + 2 * (2 * rate + 2000));
        // A 440 Hz sine of level 0.4 moves by at most 0.4 * 2π * 440 / 44100, about 0.025 a
        // sample. Twice that leaves room for coding noise, yet a jump at the join would exceed it.
        EXPECT_LT(test::largest_step(join, 2), 0.05F) << format;
    }
}

// Five seconds of the first track keep the next one waiting as ready. With a track short enough to
// fit in the ring, the next would be joined and next_ready would be false for that reason alone.
TEST_F(Engine, PrefetchingTheSameEntryAgainKeepsItsWork) {
    const PlaySource next = encoded(test::sine(440, 1.0), "b.flac", "b");
    play(encoded(test::sine(440, 5.0), "a.flac", "a"), next);
    rig.turn_until([&] { return rig.status().next_ready; });
    PlaySource renamed = next;
    renamed.replay_gain.trackGain = -3;
    // The entry differs in its gain alone. next_ready is read straight after, with no turn or
    // wait, so it can be true only if the prepared work was kept. The empty Prefetch below then
    // drops it.
    rig.send(command::Prefetch{{renamed}});
    EXPECT_TRUE(rig.status().next_ready);
    rig.send(command::Prefetch{});
    EXPECT_FALSE(rig.status().next_ready);
}

// A joined track doesn't reopen the device for its own format: 48 kHz mono is resampled and spread
// to the 44.1 kHz stereo output already in use.
TEST_F(Engine, AFasterSuccessorKeepsItsPitchOnTheSameOutput) {
    play(encoded(test::sine(440, 1.0, 44100, 2), "a.flac", "a"),
         encoded(test::sine(440, 1.0, 48000, 1), "b.flac", "b"));
    ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
    const std::vector<float> heard = rig.play_out();
    EXPECT_EQ(rig.device->opens(), 1);
    EXPECT_EQ(rig.device->format(), (DeviceFormat{44100, 2}));
    // Frames 50000 to 80000 lie well inside the second track, which covers 44100 to 88200. Played
    // without resampling, its tone would be heard at 440 * 44100 / 48000, about 404 Hz.
    const std::vector<float> second(heard.begin() + 2 * 50000, heard.begin() + 2 * 80000);
    EXPECT_NEAR(test::dominant_hz(second, 2, 44100, 440), 440, 1);
    EXPECT_NEAR(static_cast<double>(heard.size()) / 2, 44100 * 2, 1024);
}

// The last frames of the resampled track matter most here: the exact place where the third track
// begins shows whether all of them came through.
TEST_F(Engine, ATrackOfAnotherRateAndChannelCountJoinsWithAllItsSound) {
    // 44.1 kHz stereo, then 48 kHz mono through the resampler on the same output, then 44.1 kHz
    // stereo again. The middle one's sound reaches to its last frame: 24,001 frames at 48 kHz are
    // 22,051 at 44.1 kHz, where its last two frames, held back by the interpolation, went missing.
    const Pcm first = test::sine(440, 1.0, 44100, 2);
    const Pcm third = test::sine(660, 0.5, 44100, 2);
    play(encoded(first, "a.flac", "a"),
         encoded(test::sine(550, 0.6, 48000, 1).slice(0, 24001), "b.flac", "b"));
    ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
    std::vector<float> heard;
    bool asked = false;
    while (rig.events_of<event::Ended>().empty()) {
        const std::vector<float> block = rig.render(512);
        heard.insert(heard.end(), block.begin(), block.end());
        // The view asks for the entry after a joined one once it is heard.
        if (!asked && rig.status().track_id == "b") {
            rig.send(command::Prefetch{{encoded(third, "c.flac", "c")}});
            ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
            asked = true;
        }
        // Stops after 10 s of stereo sound, so a missing Ended fails the test instead of keeping
        // the loop running for ever.
        ASSERT_LT(heard.size(), 2U * 44100 * 10);
    }
    EXPECT_EQ(rig.device->opens(), 1);
    ASSERT_TRUE(std::equal(first.samples.begin(), first.samples.end(), heard.begin()));
    // Looks for the third track's samples exactly, starting where the first ends. The resampled
    // track in between can't be compared with a source, so its length is measured as the gap
    // between the two.
    const auto third_at = std::search(heard.begin() + static_cast<std::ptrdiff_t>(first.samples.size()),
                                      heard.end(), third.samples.begin(), third.samples.end());
    ASSERT_NE(third_at, heard.end()) << "the third track was not heard sample for sample";
    EXPECT_EQ((third_at - heard.begin()) / 2 - static_cast<std::ptrdiff_t>(first.frames()), 22051);
    EXPECT_TRUE(test::plays_exactly(std::vector<float>(third_at, heard.end()), third.samples));
    EXPECT_THAT(started_ids(), testing::ElementsAre("a", "b", "c"));
}

TEST_F(Engine, TracksShorterThanTheRingJoinOneAfterAnotherWithoutAGap) {
    // Three tracks of 0.05 s between two longer ones, each asked for once the one before it is heard,
    // as the view does: each is joined while the one before plays, and the whole is heard as one.
    const Pcm whole = test::sine(440, 1.5, 44100, 2);
    // The pieces begin at 0, 44100, 46305, 48510 and 50715; the last runs to 66150. The three
    // short ones have 2205 frames each, a little over four of the 512-frame blocks rendered below,
    // so there is time to name the next while one is playing.
    const std::size_t cuts[] = {0, 44100, 44100 + 2205, 44100 + 2 * 2205, 44100 + 3 * 2205, whole.frames()};
    std::vector<PlaySource> sources;
    for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
        const std::string id(1, static_cast<char>('a' + i));
        sources.push_back(encoded(whole.slice(cuts[i], cuts[i + 1] - cuts[i]), id + ".flac", id));
    }
    play(sources[0], sources[1]);
    ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
    std::vector<float> heard;
    // Index of the last entry named to the engine. Play names 0 and 1, so it starts at 1; once "b"
    // is heard, "c" is sent and it becomes 2. It stops at 4, as nothing follows "e".
    std::size_t asked = 1;
    while (rig.events_of<event::Ended>().empty()) {
        const std::vector<float> block = rig.render(512);
        heard.insert(heard.end(), block.begin(), block.end());
        if (asked + 1 < sources.size() && rig.status().track_id == sources[asked].track_id) {
            rig.send(command::Prefetch{{sources[++asked]}});
            ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
        }
        ASSERT_LT(heard.size(), 2U * 44100 * 10);
    }
    EXPECT_TRUE(test::plays_exactly(heard, whole.samples));
    EXPECT_THAT(started_ids(), testing::ElementsAre("a", "b", "c", "d", "e"));
}

// Runs the short middle track at 10, 30 and 60 ms, and once more at 10 ms with its successor
// replaced after the join. At 441 frames it is shorter than a single rendered block.
TEST_F(Engine, AJoinedTrackShorterThanTheNextOnesOpeningRunsIntoItWithoutAGap) {
    // Named at Play and never again: the entry after the short one opens while the ring still holds
    // the first, long before the listener reaches the short one.
    const Pcm first = test::sine(440, 1.0, 44100, 2);
    const Pcm last = test::sine(660, 0.5, 44100, 2);
    const Pcm moved = test::sine(330, 0.4, 44100, 2);
    struct Case {
        std::size_t short_frames;
        /// The entry after the short one changes once both are joined.
        bool changed;
    };
    for (const Case each : {Case{441, false}, Case{1323, false}, Case{2646, false}, Case{441, true}}) {
        const Pcm brief = test::sine(550, 0.1, 44100, 2).slice(0, each.short_frames);
        const PlaySource a = encoded(first, "a.flac", "a");
        const PlaySource b = encoded(brief, "b.flac", "b");
        const PlaySource c = encoded(last, "c.flac", "c");
        // Must come before Play: an Ended left over from the previous pass would end the loop
        // below before a single block was rendered.
        rig.take_events();
        rig.send(command::Play{PlayRequest{std::nullopt, a, {b, c}, 1}});
        ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
        std::vector<float> heard;
        bool asked = false;
        while (rig.events_of<event::Ended>().empty()) {
            const std::vector<float> block = rig.render(512);
            heard.insert(heard.end(), block.begin(), block.end());
            ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
            if (each.changed && !asked && rig.status().buffer_fill > 0.5F) {
                // Names "b" again, unchanged, ahead of the new entry. What was joined of "b" may
                // stay, and only what follows it is replaced.
                rig.send(command::Prefetch{{b, encoded(moved, "d.flac", "d")}});
                ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
                asked = true;
            }
            ASSERT_LT(heard.size(), 2U * 44100 * 10);
        }
        const Pcm after = each.changed ? moved : last;
        EXPECT_TRUE(test::plays_exactly(heard, test::concat(test::concat(first, brief), after).samples))
            << each.short_frames << (each.changed ? " changed" : "");
        EXPECT_THAT(started_ids(), testing::ElementsAre("a", "b", each.changed ? "d" : "c"))
            << each.short_frames;
    }
}

// The ring holds the rest of the first track and both of its successors when the seek comes. All
// of it is given up, and both joins must be made again in the same order.
TEST_F(Engine, ASeekBackWithTwoTracksJoinedJoinsThemAgainInTurn) {
    const Pcm first = test::sine(440, 1.0, 44100, 2);
    const Pcm brief = test::sine(550, 0.1, 44100, 2).slice(0, 441);
    const Pcm last = test::sine(660, 0.5, 44100, 2);
    rig.send(command::Play{PlayRequest{std::nullopt,
                                       encoded(first, "a.flac", "a"),
                                       {encoded(brief, "b.flac", "b"), encoded(last, "c.flac", "c")},
                                       1}});
    // The predicate itself waits for the background threads, since each turn may set off the
    // opening of a further entry. The fill level then tells that the successors are in the ring.
    rig.turn_until([&] {
        EXPECT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
        return rig.status().buffer_fill > 0.7F;
    });
    rig.render(4410);
    rig.send(command::Seek{0.5});
    std::vector<float> heard;
    while (rig.events_of<event::Ended>().empty()) {
        const std::vector<float> block = rig.render(512);
        heard.insert(heard.end(), block.begin(), block.end());
        ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
        ASSERT_LT(heard.size(), 2U * 44100 * 10);
    }
    // 0.5 s is frame 22050, and full level is reached at 22271. From there 21829 frames of the
    // first track, 441 of the second and 22050 of the third must follow without a break.
    const std::size_t from = 22050 + fade_frames;
    EXPECT_TRUE(test::plays_exactly(
        std::vector<float>(heard.begin() + 4 * fade_frames, heard.end()),
        test::concat(test::concat(first.slice(from, first.frames() - from), brief), last).samples));
    // Each track is announced once: the seek within "a" doesn't start it again, and "b" and "c"
    // had not been heard when it came.
    EXPECT_THAT(started_ids(), testing::ElementsAre("a", "b", "c"));
}

// The fade out uses up source frames and the fade in goes on from the next one. Nothing is
// repeated or skipped, though 442 frames are heard at reduced level.
TEST_F(Engine, PauseAndResumeFadeAndLoseNothing) {
    const Pcm source = test::sine(1000, 1.0, 44100, 2);
    play(encoded(source, "track.flac", "t"));
    std::vector<float> heard = rig.render(10000);
    rig.send(command::Pause{});
    EXPECT_EQ(rig.status().state, PlaybackState::Paused);
    const std::vector<float> pausing = rig.render(3000);
    EXPECT_TRUE(
        std::all_of(pausing.begin() + 2 * fade_frames, pausing.end(), [](float x) { return x == 0; }));
    // Frames 10000 to 10220 are heard while fading out, so playback rests at 10221 and the
    // position reads about 0.2318 s. The silence rendered after it doesn't move the position, and
    // the turn is there to bring the status up to date.
    const std::size_t paused_at = 10000 + fade_frames;
    rig.turn();
    EXPECT_NEAR(rig.status().position_secs, paused_at / 44100.0, 1e-9);
    // Keeps the faded part and leaves out the silence, so that the end of the fade out meets the
    // start of the fade in when the largest step is measured.
    heard.insert(heard.end(), pausing.begin(), pausing.begin() + 2 * fade_frames);

    rig.send(command::Resume{});
    const std::vector<float> rest = rig.play_out();
    // Resume fades in over frames 10221 to 10441; from 10442 on the sound must equal the source.
    EXPECT_TRUE(test::plays_exactly(
        std::vector<float>(rest.begin() + 2 * fade_frames, rest.end()),
        source.slice(paused_at + fade_frames, source.frames() - paused_at - fade_frames).samples));
    heard.insert(heard.end(), rest.begin(), rest.end());
    // A 1 kHz sine this loud moves by 0.07 a sample; the cut of a pause would jump by up to 0.5.
    EXPECT_LT(test::largest_step(heard, 2), 0.075F);
}

TEST_F(Engine, APauseHeldAcrossAJoinResumesWhereItStoppedAndLosesNothing) {
    const Pcm first = test::sine(440, 1.0, 44100, 2);
    const Pcm second = test::sine(660, 0.5, 44100, 2);
    const Pcm both = test::concat(first, second);
    // Paused in the first track's last 0.1 s, so close to its end that the fade out reaches into
    // the second, and just after the join.
    for (const std::size_t at : {first.frames() - 4410, first.frames() - 100, first.frames() + 100}) {
        rig.take_events();
        play(encoded(first, "a.flac", "a"), encoded(second, "b.flac", "b"));
        ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
        std::vector<float> heard;
        while (heard.size() / 2 < at) {
            // The last block is cut to what is left, so the pause comes at exactly the wanted
            // frame and not at the next multiple of 512. At frame 44000 the fade out runs to
            // 44221, across the join at 44100.
            const auto block = rig.render(std::min<std::size_t>(512, at - heard.size() / 2));
            heard.insert(heard.end(), block.begin(), block.end());
        }
        rig.send(command::Pause{});
        const std::vector<float> pausing = rig.render(44100);
        ASSERT_TRUE(std::all_of(pausing.begin() + 2 * fade_frames, pausing.end(), [](float x) {
            return x == 0;
        })) << at;
        rig.send(command::Resume{});
        const std::vector<float> rest = rig.play_out();
        // Two fades of 221 frames have passed since the pause, one out and one in, so the exact
        // sound begins 442 frames after it.
        const std::size_t from = at + 2 * fade_frames;
        EXPECT_TRUE(test::plays_exactly(std::vector<float>(rest.begin() + 2 * fade_frames, rest.end()),
                                        both.slice(from, both.frames() - from).samples))
            << at;
        const auto started = rig.events_of<event::TrackStarted>();
        // A pause over the join neither hides the start of "b" nor announces it a second time
        // after Resume.
        ASSERT_EQ(started.size(), 2U) << at;
        EXPECT_TRUE(started[1].gapless && started[1].track_id == "b") << at;
    }
}

// The new track must begin with its first sample at full level, with nothing left of the old one
// and no fade in. The 1000 frames rendered after Pause let the old track's 221-frame fade finish
// first.
TEST_F(Engine, PlayingWhilePausedStartsTheNewTrackCleanly) {
    const Pcm loud = test::sine(1000, 2.0, 44100, 2, 0.8);
    const Pcm quiet = test::sine(500, 1.0, 44100, 2, 0.1);
    play(encoded(loud, "loud.flac", "loud"));
    rig.render(4000);
    rig.send(command::Pause{});
    rig.render(1000);
    play(encoded(quiet, "quiet.flac", "quiet"), std::nullopt, 2);
    EXPECT_EQ(rig.status().state, PlaybackState::Playing);
    EXPECT_TRUE(test::plays_exactly(rig.play_out(), quiet.samples));
}

// Frame 88200 is 2.0 s. The sound is compared from 88421, after the fade in, and the first 442
// frames heard are skipped as the fade out and the fade in.
TEST_F(Engine, ASeekLandsOnItsSample) {
    const Pcm source = test::sine(300, 3.0, 44100, 2);
    play(encoded(source, "track.flac", "t"));
    rig.render(5000);
    rig.send(command::Seek{2.0});
    EXPECT_NEAR(rig.status().position_secs, 2.0, 1e-9);
    // What played fades out, the new place fades in, and is exact from there on.
    const std::vector<float> heard = rig.play_out();
    const std::size_t exact_from = 88200 + fade_frames;
    EXPECT_TRUE(test::plays_exactly(std::vector<float>(heard.begin() + 4 * fade_frames, heard.end()),
                                    source.slice(exact_from, source.frames() - exact_from).samples));
    // A 300 Hz sine at level 0.5 moves by about 0.021 a sample, so a hard cut between the two
    // places would pass this limit.
    EXPECT_LT(test::largest_step(heard, 2), 0.03F);

    // A start at 0.04 s counts as the beginning and reads exactly 0, while one at 1.0 s is kept.
    // The seek to 99 lands 0.05 s before the end, at 2.95.
    play(encoded(source, "track.flac", "t"), std::nullopt, 2, 0.04);
    EXPECT_EQ(rig.status().position_secs, 0);
    play(encoded(source, "track.flac", "t"), std::nullopt, 3, 1.0);
    EXPECT_NEAR(rig.status().position_secs, 1.0, 1e-9);
    rig.send(command::Seek{99});
    EXPECT_NEAR(rig.status().position_secs, 2.95, 1e-4);
}

TEST_F(Engine, ATrackThatHoldsMoreThanItsHeaderStatesIsSoughtWithinWhatWasHeard) {
    const Pcm source = test::sine(300, 3.0, 44100, 2);
    // As its header says, and with STREAMINFO's count of frames (its low 32 bits at byte 22 of the
    // file) at half a second.
    for (const bool shortened : {false, true}) {
        PlaySource track = encoded(source, "track.flac", "t");
        if (shortened) {
            const Path path = music("track.flac");
            std::string bytes = test::file_bytes(path);
            // The length 4 is stated because the text begins with zero bytes: read as a C string
            // it would be empty, and replace would remove four bytes and shift the rest of the
            // file. The new count is 0x5622, or 22050 frames.
            bytes.replace(22, 4, std::string("\0\0\x56\x22", 4));
            test::put_file(path, bytes);
        }
        play(track);
        // Plays 2 s, far beyond the half second that the shortened header states, so the stated
        // length has been proved too small before the seek comes.
        rig.render(2 * 44100);
        rig.turn();
        // Its length is no shorter than what has played.
        EXPECT_GE(rig.status().duration_secs, rig.status().position_secs) << shortened;
        EXPECT_GT(rig.status().position_secs, 1.5) << shortened;
        rig.send(command::Seek{1.5});
        EXPECT_NEAR(rig.status().position_secs, 1.5, 1e-9) << shortened;
        // From there to the file's end, not from just before the header's end: after the fade out of
        // what was playing and the fade in, exactly the file from 1.5 s on. The last block rendered
        // ends in silence.
        std::vector<float> heard = rig.play_out();
        while (!heard.empty() && heard.back() == 0) heard.pop_back();
        const std::size_t from = 66150;
        EXPECT_GE(heard.size() / 2, source.frames() - from) << shortened;
        // From 1.5 s to the end there are 66150 frames, and the fade out of the old place may add
        // 221 before them. A seek held to the header's half second would give a much longer
        // result.
        EXPECT_LE(heard.size() / 2, source.frames() - from + fade_frames) << shortened;
        const std::size_t exact = source.frames() - from - fade_frames;
        // Compares backwards from the end, since the start depends on how much of the fade out is
        // heard. The last 65929 frames lie behind the fade in and must be identical.
        EXPECT_TRUE(std::equal(heard.end() - static_cast<std::ptrdiff_t>(2 * exact), heard.end(),
                               source.samples.end() - static_cast<std::ptrdiff_t>(2 * exact)))
            << shortened;
        rig.take_events();
    }
}

// Speed changes pitch and pace together, and the position counts time in the track, not time
// heard: 48196 frames at 1.16 are about 1.268 s. The first 4096 frames are left out of the pitch
// measurement but count in the position.
TEST_F(Engine, SpeedRaisesThePitch) {
    play(encoded(test::sine(1000, 3.0, 44100, 2), "track.flac", "t"));
    rig.links.cells->speed.store(1.16F);
    rig.render(4096);
    const std::vector<float> heard = rig.render(44100);
    EXPECT_NEAR(test::dominant_hz(heard, 2, 44100, 1160), 1160, 1);
    rig.turn();
    EXPECT_NEAR(rig.status().position_secs, (4096 + 44100) * 1.16 / 44100, 0.01);
}

// Takes the largest magnitude over all channels; an empty vector gives 0.
float peak_of(const std::vector<float>& samples) {
    float peak = 0;
    for (const float x : samples) peak = std::max(peak, std::abs(x));
    return peak;
}

TEST_F(Engine, ReplayGainAndTheEqualiserShapeTheLevel) {
    const Path path = music("track.flac");
    test::encode(test::sine(1000, 2.0, 44100, 2, 0.4), path);

    play(test::EngineRig::file_source(path, "t", ReplayGain{.trackGain = -6.0F, .albumGain = -3.0F}));
    // Mode 2 applies the track's gain: 0.4 at -6 dB is about 0.2005. The album's -3 dB would give
    // about 0.283, so a mix-up of the two would fail clearly.
    rig.links.cells->replay_gain_mode.store(2);
    rig.render(2000);
    EXPECT_NEAR(peak_of(rig.render(8820)), 0.4 * std::pow(10, -6.0 / 20), 2e-3);
    EXPECT_NEAR(*rig.status().replay_gain_db, -6.0F, 1e-4);

    rig.links.cells->replay_gain_mode.store(0);
    EqSettings eq{.enabled = true};
    // The tone of 1 kHz lies in this band, so the full 6 dB is expected: 0.4 becomes about 0.798,
    // which still stays below full scale.
    eq.bands_db[5] = 6;
    publish_eq(rig.links.cells->eq, eq);
    // These frames are rendered and thrown away, so that the peak is measured after the change of
    // gain and filter has taken hold.
    rig.render(8820);
    EXPECT_NEAR(peak_of(rig.render(8820)), 0.4 * std::pow(10, 6.0 / 20), 5e-3);
    EXPECT_FALSE(rig.status().replay_gain_db);

    rig.links.cells->volume.store(0.5F);
    rig.render(512);
    // Both channels carry the same sine, so their meters must agree.
    EXPECT_NEAR(rig.links.cells->level_left.load(), rig.links.cells->level_right.load(), 1e-6);
    EXPECT_GT(rig.links.cells->level_left.load(), 0.1F);
}

TEST_F(Engine, ADeviceSwitchContinuesAtTheSamePosition) {
    const Pcm source = test::sine(440, 2.0, 44100, 2);
    play(encoded(source, "track.flac", "t"));
    std::vector<float> heard = rig.render(30000);
    rig.send(command::SetOutputDevice{"Fake Headphones"});
    EXPECT_EQ(rig.device->device_name(), "Fake Headphones");
    // The new device fades in where the old one stopped.
    const std::vector<float> rest = rig.play_out();
    // The switch happens at frame 30000, and the new device fades in over the next 221. One fade
    // is skipped here, not two as after a seek, because the old device's fade out isn't part of
    // what the new one plays.
    const std::size_t exact_from = 30000 + fade_frames;
    EXPECT_TRUE(test::plays_exactly(std::vector<float>(rest.begin() + 2 * fade_frames, rest.end()),
                                    source.slice(exact_from, source.frames() - exact_from).samples));

    // The same choice again changes nothing.
    play(encoded(source, "track.flac", "t"), std::nullopt, 2);
    const int opens = rig.device->opens();
    rig.send(command::SetOutputDevice{"Fake Headphones"});
    EXPECT_EQ(rig.device->opens(), opens);

    // Near the track's end, with its successor joined behind it in the ring: the track plays on to
    // its end on the new device, and its successor follows it there.
    const Pcm first = source.slice(0, 44100);
    const Pcm second = test::sine(660, 0.5, 44100, 2);
    // Stop and 1000 frames let the earlier sound fade out completely, so that the next Play begins
    // at its first frame.
    rig.send(command::Stop{});
    rig.render(1000);
    play(encoded(first, "a.flac", "a"), encoded(second, "b.flac", "b"), 3);
    ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
    rig.render(22050);
    rig.turn();
    // Removes the start of "a", so the single TrackStarted found at the end must be that of "b". A
    // switch that announced "a" again would make two.
    rig.take_events();
    rig.send(command::SetOutputDevice{std::nullopt});
    EXPECT_EQ(rig.status().track_id, "a");
    EXPECT_NEAR(rig.status().position_secs, 0.5, 1e-9);
    ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
    const std::vector<float> moved = rig.play_out();
    const std::size_t from = 22050 + fade_frames;
    EXPECT_TRUE(test::plays_exactly(std::vector<float>(moved.begin() + 2 * fade_frames, moved.end()),
                                    test::concat(first.slice(from, first.frames() - from), second).samples));
    const auto started = rig.events_of<event::TrackStarted>();
    ASSERT_EQ(started.size(), 1U);
    EXPECT_EQ(started[0].track_id, "b");
}

// Losing the device ends playback with both an Ended for the running request and an OutputFailed
// that explains it. The turn after the loss is what lets the engine notice.
TEST_F(Engine, ALostDeviceStopsAndIsNeverReused) {
    play(encoded(test::sine(440, 2.0), "track.flac", "t"), std::nullopt, 5);
    rig.render(2000);
    rig.device->lose_device();
    rig.turn();
    EXPECT_EQ(rig.status().state, PlaybackState::Stopped);
    EXPECT_FALSE(rig.device->is_open());
    ASSERT_EQ(rig.events_of<event::Ended>().size(), 1U);
    EXPECT_EQ(rig.events_of<event::Ended>()[0].request_id, 5U);
    const auto failed = rig.events_of<event::OutputFailed>();
    ASSERT_EQ(failed.size(), 1U);
    EXPECT_THAT(failed[0].message, testing::EndsWith("; playback stopped"));
    // now_using is an optional inside an optional. Here the outer one is set and the inner one is
    // empty, which differs from an outer one that is empty; std::in_place builds the former.
    EXPECT_EQ(failed[0].now_using, std::optional<std::optional<std::string>>(std::in_place));
}

// The same failure to open has two outcomes. While the old device still works, playback goes on
// there and the failure is merely reported; once that device is gone there is nothing to fall back
// to, so playback stops and the message says so.
TEST_F(Engine, AFailedSwitchKeepsPlayingOrStopsWhenTheDeviceIsGone) {
    play(encoded(test::sine(440, 2.0), "track.flac", "t"));
    rig.render(2000);
    rig.device->fail_opens("busy");
    rig.send(command::SetOutputDevice{"Fake Headphones"});
    EXPECT_EQ(rig.status().state, PlaybackState::Playing);
    auto failed = rig.events_of<event::OutputFailed>();
    ASSERT_EQ(failed.size(), 1U);
    EXPECT_EQ(failed[0].message, "open audio stream (44100 Hz, 2 ch): busy");
    EXPECT_EQ(failed[0].now_using, std::optional<std::optional<std::string>>(std::optional<std::string>()));

    // No turn comes between the loss and the switch, so the command itself must find out that the
    // old device can't carry on.
    rig.device->lose_device();
    rig.send(command::SetOutputDevice{"Fake Headphones"});
    EXPECT_EQ(rig.status().state, PlaybackState::Stopped);
    EXPECT_EQ(rig.events_of<event::Ended>().size(), 1U);
    EXPECT_EQ(rig.events_of<event::OutputFailed>().back().message,
              "open audio stream (44100 Hz, 2 ch): busy; playback stopped");
}

TEST_F(Engine, TheFirstPeriodANewOutputIsAskedForHoldsTheTrack) {
    // A sound server asks for its first period at once and for the next only when its clock comes
    // round: a silent first period would be heard as a wait, up to a second on an idle server.
    rig.device->set_start_period(1024);
    const Pcm first = test::sine(440, 1.0, 44100, 2);
    const Pcm faster = test::sine(440, 1.0, 48000, 2);
    const auto starts_with = [&](const Pcm& source, std::size_t from) {
        // 2048 values are 1024 stereo frames, one whole start period. An empty result means that
        // the new output has not started yet, so the comparison is false instead of reading beyond
        // its end.
        const std::vector<float> period = rig.device->first_period();
        return period.size() == 2048 && test::plays_exactly(period, source.slice(from, 1024).samples);
    };
    play(encoded(first, "a.flac", "a"));
    EXPECT_TRUE(starts_with(first, 0)) << "at Play";
    rig.render(4000);
    // The old output fades out, and the new one starts only once that has been heard: the two never
    // sound together.
    rig.device->hold_back(300);
    play(encoded(faster, "b.flac", "b"), std::nullopt, 2);
    // The second output is opened at once but held still: the check after the next 256 frames
    // finds no first period yet.
    EXPECT_EQ(rig.device->opens(), 2);
    // The old output has 221 frames of fade and 300 held back to be heard, 521 in all. After 256
    // it is still sounding; the 512 that follow bring the count to 768, and the new output may
    // start.
    rig.render(256);
    rig.turn();
    EXPECT_TRUE(rig.device->first_period().empty()) << "started while the old output was still heard";
    rig.render(512);
    rig.turn();
    EXPECT_EQ(rig.device->earlier_streams(), 0U);
    EXPECT_TRUE(starts_with(faster, 0)) << "at a skip to another rate";
    rig.device->hold_back(0);
    rig.render(3000);
    rig.send(command::SetOutputDevice{"Fake Headphones"});
    rig.render(256);
    rig.turn();
    // The switch fades in where the old device stopped: the period holds sound from its start.
    const std::vector<float> period = rig.device->first_period();
    // Looks at frame 8, not frame 0, because a fade in begins at or near silence even when the
    // track is there from the start.
    EXPECT_GT(std::abs(period[2 * 8]), 0.0F) << "after a device switch";
}

// A mono track plays on a stereo output, so the stereo track after it finds the format it needs
// already open. A newly played track of another rate and channel count opens a new output, unlike
// one joined behind another, which is fitted to the output in use.
TEST_F(Engine, OutputsAreReusedOnlyForTheSameFormat) {
    play(encoded(test::sine(440, 0.5, 44100, 1), "mono.flac", "m"));
    EXPECT_EQ(rig.status().source_channels, 1U);
    EXPECT_EQ(rig.status().output_channels, 2U);
    play(encoded(test::sine(440, 0.5, 44100, 2), "stereo.flac", "s"), std::nullopt, 2);
    EXPECT_EQ(rig.device->opens(), 1);
    play(encoded(test::sine(440, 0.5, 48000, 6), "six.flac", "6"), std::nullopt, 3);
    EXPECT_EQ(rig.device->opens(), 2);
    EXPECT_EQ(rig.device->format(), (DeviceFormat{48000, 6}));
}

TEST_F(Engine, FailuresArriveAsEventsOfTheirRequest) {
    // The file exists but holds a script and no sound, so it fails when probed. The absent file
    // fails a step earlier, when opened, and the two messages must tell these apart.
    test::put_file(music("notes.flac"), "ffconcat version 1.0\nfile 'a.flac'\n");
    play(test::EngineRig::file_source(music("notes.flac"), "x"), std::nullopt, 7);
    play(test::EngineRig::file_source(music("absent.flac"), "y"), std::nullopt, 8);
    const auto failed = rig.events_of<event::PlaybackFailed>();
    ASSERT_EQ(failed.size(), 2U);
    EXPECT_THAT(failed[0].message, testing::StartsWith("probe audio failed"));
    EXPECT_EQ(failed[0].request_id, 7U);
    EXPECT_EQ(failed[1].message, "open local file: No such file or directory (os error 2)");
    EXPECT_EQ(rig.status().error, failed[1].message);
    EXPECT_EQ(rig.status().state, PlaybackState::Stopped);
    EXPECT_EQ(failed[1].kind, FailureKind::Other);

    // Nothing answers at a server's address: the events say so by their kind, not only in words.
    const PlaySource unreached{.track_id = "z", .url = "http://127.0.0.1:9/rest/stream?id=z"};
    play(unreached, std::nullopt, 10);
    ASSERT_EQ(rig.events_of<event::PlaybackFailed>().size(), 3U);
    EXPECT_EQ(rig.events_of<event::PlaybackFailed>()[2].kind, FailureKind::ServerUnreached);
    play(encoded(test::sine(440, 0.2), "ok.flac", "ok"), unreached, 11);
    // The unreachable entry is only next in line, so its failure is told as a failed handover, and
    // the playable track is heard out first.
    rig.play_out();
    const auto handover = rig.events_of<event::HandoverFailed>();
    ASSERT_EQ(handover.size(), 1U);
    EXPECT_EQ(handover[0].kind, FailureKind::ServerUnreached);
    EXPECT_THAT(handover[0].message, HasSubstr("nothing answers at"));

    rig.device->fail_opens("no device");
    play(encoded(test::sine(440, 0.5), "ok.flac", "ok"), std::nullopt, 9);
    const auto output = rig.events_of<event::OutputFailed>();
    ASSERT_EQ(output.size(), 1U);
    // No output was in use before this failure, so now_using is empty altogether, unlike after a
    // failed switch.
    EXPECT_FALSE(output[0].now_using);
    EXPECT_EQ(rig.status().state, PlaybackState::Stopped);
}

// Tracks that can't be decoded must fail one by one under their own request numbers. The output
// device is never opened for them, and no track is announced as started.
TEST_F(Engine, WithoutItsDecodingModuleEveryTrackFailsAsUndecodable) {
    rig.links.decoding_module = rig.home / "gone" / "vantor-decoding.so";
    // The path is changed in the links first and the worker built from them afterwards. The new
    // worker is constructed before the assignment destroys the old one.
    rig.worker = std::make_unique<AudioWorker>(rig.links);
    const PlaySource first = encoded(test::sine(440, 0.3), "a.flac", "a");
    const PlaySource second = encoded(test::sine(440, 0.3), "b.flac", "b");
    play(first, second, 5);
    play(second, std::nullopt, 6);
    const auto failed = rig.events_of<event::PlaybackFailed>();
    ASSERT_EQ(failed.size(), 2U);
    for (const auto& failure : failed) {
        EXPECT_THAT(failure.message,
                    testing::StartsWith("probe audio failed: the decoding module can't be opened"));
        EXPECT_THAT(failure.message, HasSubstr("vantor-decoding.so"));
        EXPECT_EQ(failure.kind, FailureKind::Other);
    }
    EXPECT_EQ(failed[1].request_id, 6U);
    EXPECT_EQ(rig.status().state, PlaybackState::Stopped);
    EXPECT_EQ(rig.status().error, failed[1].message);
    EXPECT_EQ(rig.device->opens(), 0);
    EXPECT_TRUE(rig.events_of<event::TrackStarted>().empty());
}

// The ring running dry isn't the end for the listener while the device still holds frames. The
// failure of the next entry is told, and the device closed, only after those have been heard.
TEST_F(Engine, AFailedPrefetchIsReportedOnceTheLastSampleIsHeard) {
    // The device holds 40 ms that the listener has yet to hear when the ring runs dry.
    rig.device->hold_back(1764);
    const Pcm source = test::sine(440, 0.5);
    play(encoded(source, "a.flac", "a"), test::EngineRig::file_source(music("gone.flac"), "gone"), 4);
    const std::vector<float> heard = rig.play_out(30, 256);
    EXPECT_TRUE(test::plays_exactly(heard, source.samples));
    // 22050 frames of the track and the 1764 held back make at least 23814 rendered. A device
    // closed when the ring ran dry would give fewer.
    EXPECT_GE(heard.size() / 2, source.frames() + 1764)
        << "the device closed before its last sample was heard";
    const auto failed = rig.events_of<event::HandoverFailed>();
    ASSERT_EQ(failed.size(), 1U);
    EXPECT_EQ(failed[0].request_id, 4U);
    EXPECT_THAT(failed[0].message, HasSubstr("open local file"));
}

TEST_F(Engine, ATrackCutOffInItsSoundIsHeardToItsLastFrameBeforeItsFailureIsTold) {
    // The device holds 40 ms that the listener has yet to hear when the ring runs dry.
    rig.device->hold_back(1764);
    const Pcm first = test::sine(440, 1.0, 44100, 2);
    const PlaySource next = encoded(test::sine(660, 0.5, 44100, 2), "c.flac", "c");
    // Both shorter than the ring: the cut one is decoded to its failure before a frame of it is heard.
    const PlaySource cut = encoded(test::sine(550, 2.0, 44100, 2), "b.flac", "b");
    const Path cut_path = music("b.flac");
    const std::string bytes = test::file_bytes(cut_path);
    // Keeps the first six tenths of the bytes, so the header stays whole and still promises 2 s,
    // while the sound breaks off partway.
    test::put_file(cut_path, bytes.substr(0, bytes.size() * 6 / 10));
    std::vector<float> held;
    std::string cut_off;
    {
        auto decoder = OpenedDecoder::open(std::move(*FileSource::open(cut_path)), std::nullopt);
        ASSERT_TRUE(decoder) << decoder.error();
        DecodeOutcome outcome;
        // Each call adds to the same vector, so at the end it holds everything that can be decoded
        // before the failure. The engine must play exactly this and report the same error text.
        do outcome = (*decoder)->decode_next(held);
        while (outcome.step == DecodeStep::Samples);
        cut_off = outcome.error;
    }
    ASSERT_THAT(cut_off, testing::StartsWith("the file is cut off at "));
    // More than 44100 values, or half a second in stereo, so the comparison below can't pass on a
    // nearly empty result.
    ASSERT_GT(held.size(), 2U * 44100 / 2);
    struct Case {
        const char* what;
        bool joined_behind_another;
    };
    for (const Case each : {Case{"played alone", false}, Case{"joined behind another", true}}) {
        // The loop below runs until a PlaybackFailed appears, so the one from the first case must
        // be gone before the second begins.
        rig.take_events();
        if (each.joined_behind_another) {
            rig.send(command::Play{PlayRequest{std::nullopt, encoded(first, "a.flac", "a"), {cut, next}, 1}});
        } else {
            play(cut, next);
        }
        std::vector<float> heard;
        while (rig.events_of<event::PlaybackFailed>().empty()) {
            const std::vector<float> block = rig.render(512);
            heard.insert(heard.end(), block.begin(), block.end());
            ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(10)));
            ASSERT_LT(heard.size(), 2U * 44100 * 10) << each.what;
        }
        const std::vector<float> expected =
            each.joined_behind_another ? test::concat(first, Pcm{44100, 2, held}).samples : held;
        EXPECT_TRUE(test::plays_exactly(heard, expected)) << each.what;
        // The count includes another 1764 frames, 3528 values, that the device held back after the
        // last decoded sample. A failure told while they were still unheard would end the loop too
        // early.
        EXPECT_GE(heard.size(), expected.size() + 2 * 1764) << each.what << ": told before it was heard";
        const auto failed = rig.events_of<event::PlaybackFailed>();
        ASSERT_EQ(failed.size(), 1U) << each.what;
        EXPECT_EQ(failed[0].message, cut_off) << each.what;
        // The view plays what follows: nothing was joined behind the cut track.
        EXPECT_EQ(started_ids().back(), "b") << each.what;
        EXPECT_EQ(rig.status().state, PlaybackState::Stopped) << each.what;
        EXPECT_EQ(rig.status().error, failed[0].message) << each.what;
        EXPECT_TRUE(rig.events_of<event::Ended>().empty()) << each.what;
    }
}

// Resume and Pause with nothing loaded must do nothing, and above all not leave a pause behind
// that holds up the Play after them.
TEST_F(Engine, StartsStoppedAndStopsCleanly) {
    const PlaybackStatus fresh = rig.status();
    EXPECT_EQ(fresh.state, PlaybackState::Stopped);
    EXPECT_EQ(fresh.speed, 1.0F);
    EXPECT_FALSE(fresh.track_id || fresh.output_rate || fresh.error);

    rig.send(command::Resume{});
    rig.send(command::Pause{});
    play(encoded(test::sine(440, 1.0), "t.flac", "t"));
    EXPECT_EQ(rig.status().state, PlaybackState::Playing);
    rig.render(1000);
    rig.send(command::Stop{});
    EXPECT_EQ(rig.status().state, PlaybackState::Stopped);
    // The device closes once the sound has faded out.
    const std::vector<float> stopping = rig.render(1000);
    // A 440 Hz sine at level 0.5 moves by about 0.031 a sample, so the limit allows the tone
    // itself but not a sudden cut.
    EXPECT_LT(test::largest_step(stopping, 2), 0.035F);
    EXPECT_EQ(stopping.back(), 0);
    rig.turn();
    EXPECT_FALSE(rig.device->is_open());
    EXPECT_EQ(rig.links.cells->level_left.load(), 0);
    // A Stop that was asked for isn't told as an end; Ended is kept for playback that finished or
    // broke off by itself.
    EXPECT_EQ(rig.events_of<event::Ended>().size(), 0U);
}

}  // namespace
}  // namespace vantor
