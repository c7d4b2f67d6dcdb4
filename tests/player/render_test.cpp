#include "player/dsp/equalizer.hpp"
#include "player/output/output_stream.hpp"
#include "player/output/renderer.hpp"
#include "player/output/ring_buffer.hpp"
#include "support/player/audio_files.hpp"
#include "support/player/fake_audio.hpp"

#include <gmock/gmock.h>

#include <cstdlib>
#include <new>
#include <thread>

// Counts the allocations of the thread that asks, to show that the render callback makes none.
namespace {
thread_local bool counting = false;
thread_local int allocations = 0;
}  // namespace

namespace {
void* allocate(std::size_t size) noexcept {
    if (counting) ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

// Every plain form, so that what one of them allocates another may free.
void* operator new(std::size_t size) {
    if (void* memory = allocate(size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

namespace vantor {
namespace {

static_assert(std::atomic<std::uint64_t>::is_always_lock_free &&
                  std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the render callback shares only lock-free cells");

class Render : public testing::Test {
  protected:
    std::shared_ptr<EngineCells> cells = std::make_shared<EngineCells>();
    std::shared_ptr<std::atomic<bool>> paused = std::make_shared<std::atomic<bool>>(false);

    std::shared_ptr<OutputShared> shared(std::uint32_t channels = 2) {
        return std::make_shared<OutputShared>(44100, channels);
    }

    static std::vector<float> render(Renderer& renderer, std::size_t frames, std::uint32_t channels = 2) {
        std::vector<float> out(frames * channels, -9.0F);
        renderer.render(out);
        return out;
    }
};

TEST_F(Render, TheCallbackAllocatesNothing) {
    EqSettings eq{.enabled = true};
    eq.bands_db = {3, -2, 1, 4, -5, 6, -1, 2, 3, -4};
    publish_eq(cells->eq, eq);
    auto out = shared();
    Renderer renderer(44100, 2, out, cells, paused);
    const test::Pcm tone = test::sine(440, 1.0);
    std::vector<float> buffer(1024);

    counting = true;
    for (int round = 0; round < 50; ++round) {
        cells->speed.store(round % 2 == 0 ? 1.0F : 1.1F);
        if (round == 20) publish_eq(cells->eq, EqSettings{.preamp_db = 2, .enabled = true});
        if (round == 30) cells->eq.reset_count.fetch_add(1);
        if (round == 40) out->flush.store(true);
        counting = false;
        static_cast<void>(out->ring.write(std::span(tone.samples).subspan(0, 1024)));
        counting = true;
        renderer.render(buffer);
    }
    counting = false;
    EXPECT_EQ(allocations, 0);
}

// 5 ms at 44.1 kHz.
constexpr std::size_t fade_frames = 221;

void append(std::vector<float>& to, const std::vector<float>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

/// The largest bend of channel 0's wave (its second difference), as a listener hears a click:
/// a quiet sine bends by next to nothing, a change in one sample by the size of the change.
float largest_bend(const std::vector<float>& interleaved, std::uint32_t channels) {
    float bend = 0;
    for (std::size_t i = 2 * channels; i < interleaved.size(); i += channels)
        bend = std::max(
            bend, std::abs(interleaved[i] - 2 * interleaved[i - channels] + interleaved[i - 2 * channels]));
    return bend;
}

TEST_F(Render, APauseFadesOutHoldsAndFadesBackInWhereItStopped) {
    auto out = shared();
    Renderer renderer(44100, 2, out, cells, paused);
    const test::Pcm tone = test::sine(440, 0.1);
    ASSERT_EQ(out->ring.write(tone.samples), tone.samples.size());

    std::vector<float> heard = render(renderer, 100);
    paused->store(true);
    append(heard, render(renderer, 512));
    EXPECT_THAT(std::vector<float>(heard.begin() + 2 * (100 + fade_frames), heard.end()),
                testing::Each(0.0F));
    // Held: nothing more is taken.
    EXPECT_THAT(render(renderer, 256), testing::Each(0.0F));
    EXPECT_EQ(out->frames_played.load(), 100 + fade_frames);

    paused->store(false);
    const std::vector<float> resumed = render(renderer, 1000);
    append(heard, resumed);
    const std::size_t at = 100 + fade_frames;
    EXPECT_TRUE(std::equal(resumed.begin() + 2 * fade_frames, resumed.end(),
                           tone.samples.begin() + 2 * (at + fade_frames)));
    EXPECT_EQ(out->frames_played.load(), at + 1000);

    // Letting the output go fades it out too, and says when it is silent.
    out->closing.store(true);
    append(heard, render(renderer, 512));
    EXPECT_TRUE(out->faded.load());
    EXPECT_THAT(std::vector<float>(heard.end() - 2 * (512 - fade_frames), heard.end()), testing::Each(0.0F));
    // A sine this loud moves by 0.031 a sample; a cut would jump by up to 0.5.
    EXPECT_LT(test::largest_step(heard, 2), 0.035F);
}

TEST_F(Render, GainChangesGlideAndAJoinedTracksOwnGainStartsAtItsFirstFrame) {
    auto out = shared(1);
    Renderer renderer(44100, 1, out, cells, paused);
    ASSERT_EQ(out->ring.write(std::vector<float>(4000, 0.5F)), 4000U);
    out->gains.write({.heard = 1.0F, .next = 0.5F, .next_from = 3000});

    std::vector<float> heard = render(renderer, 100, 1);
    cells->volume.store(0.5F);
    append(heard, render(renderer, 500, 1));
    cells->volume.store(0.0F);
    append(heard, render(renderer, 400, 1));
    cells->volume.store(1.0F);
    append(heard, render(renderer, 1000, 1));
    // A ReplayGain setting changed while the track plays glides too.
    out->gains.write({.heard = 0.8F, .next = 0.5F, .next_from = 3000});
    append(heard, render(renderer, 2000, 1));

    // From 0.5 to 0.25 in one step would be heard; over 5 ms it moves a thousandth a sample.
    EXPECT_LT(test::largest_step(std::vector<float>(heard.begin(), heard.begin() + 3000), 1), 0.0025F);
    EXPECT_EQ(heard[99], 0.5F);
    EXPECT_EQ(heard[100 + fade_frames], 0.25F);
    EXPECT_EQ(heard[600 + fade_frames], 0.0F);
    EXPECT_EQ(heard[2999], 0.4F);
    // The next track is at its own gain from its first frame: a new track's start is no glide.
    EXPECT_EQ(heard[3000], 0.25F);
    EXPECT_EQ(heard[3999], 0.25F);
}

TEST_F(Render, TheEqualiserTurnedOnMovedAndTurnedOffWhilePlayingBendsNoWave) {
    auto out = shared();
    Renderer renderer(44100, 2, out, cells, paused);
    const test::Pcm tone = test::sine(440, 0.5, 44100, 2, 0.1);
    ASSERT_EQ(out->ring.write(tone.samples), tone.samples.size());

    EqSettings boosted{.preamp_db = 3, .enabled = true};
    boosted.bands_db[4] = 6;
    EqSettings moved = boosted;
    moved.bands_db[4] = -6;
    moved.bands_db[5] = 9;
    EqSettings later = moved;
    later.preamp_db = -3;
    std::vector<float> heard = render(renderer, 1000);
    // The second change comes before the first has been heard whole.
    const std::pair<EqSettings, std::size_t> changes[] = {
        {boosted, 2000}, {moved, 100}, {later, 2000}, {EqSettings{.preamp_db = 3, .enabled = false}, 2000}};
    for (const auto& [settings, frames] : changes) {
        publish_eq(cells->eq, settings);
        append(heard, render(renderer, frames));
    }
    // Turned off, the sound is its own again, sample for sample.
    const std::size_t frames = heard.size() / 2;
    EXPECT_TRUE(std::equal(heard.end() - 1000, heard.end(), tone.samples.begin() + 2 * (frames - 500)));
    // The quiet sine bends by 0.0004 a sample, and by 0.0011 at its loudest here.
    EXPECT_LT(largest_bend(heard, 2), 0.002F);
}

TEST(Ring, SamplesComeOutInOrderAcrossEveryWrap) {
    // Uneven pieces, so that the ring's end falls inside writes and reads at every offset.
    RingBuffer ring(8192, 2);
    const std::size_t capacity = ring.capacity();
    float next_in = 0;
    float next_out = 0;
    for (const std::size_t piece : {4094U, 6U, 10002U, 1U, 7777U}) {
        for (int round = 0; round < 8; ++round) {
            std::vector<float> in(std::min(piece, ring.free_space()));
            for (float& x : in) x = next_in++;
            ASSERT_EQ(ring.write(in), in.size());
            std::vector<float> out(in.size() + 2, -1.0F);
            const std::size_t got = ring.read(out);
            ASSERT_EQ(got, in.size() - in.size() % 2);
            for (std::size_t i = 0; i < got; ++i) ASSERT_EQ(out[i], next_out++) << piece << " " << round;
            // What a frame lacked stays for the next read.
            if (got < in.size()) {
                std::vector<float> in_rest(1, next_in++);
                ASSERT_EQ(ring.write(in_rest), 1U);
                ASSERT_EQ(ring.read(out), 2U);
                ASSERT_EQ(out[0], next_out++);
                ASSERT_EQ(out[1], next_out++);
            }
        }
    }
    EXPECT_GT(next_in, 4.0F * static_cast<float>(capacity));

    // What a flush discards is still read whole where it wraps, then reading moves past it.
    std::vector<float> in(ring.free_space());
    for (float& x : in) x = next_in++;
    ASSERT_EQ(ring.write(in), in.size());
    ring.flush();
    std::vector<float> out(in.size());
    ASSERT_EQ(ring.read_discarded(out), in.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
    ring.sync();
    EXPECT_EQ(ring.read(out), 0U);
}

TEST(Ring, WhatIsTakenBackIsNeverReadAndWhatReplacesItFollowsWithoutAGap) {
    // A consumer on its own thread, as the device's, reads while the producer writes and takes back.
    RingBuffer ring(8000, 1);
    std::atomic<bool> done{false};
    std::vector<float> read_all;
    std::thread consumer([&] {
        std::vector<float> out(37);
        while (!done.load() || ring.fill() > 0) {
            const std::size_t got = ring.read(out);
            read_all.insert(read_all.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got));
            if (got == 0) std::this_thread::yield();
        }
    });
    std::vector<float> kept;
    float next = 1;
    int taken_back = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<float> in(std::min<std::size_t>(1 + round % 300, ring.free_space()));
        for (float& x : in) x = next++;
        const std::size_t wrote = ring.write(in);
        kept.insert(kept.end(), in.begin(), in.begin() + static_cast<std::ptrdiff_t>(wrote));
        const std::size_t back = std::min<std::size_t>(round % 7 * 40, wrote);
        if (back > 0 && ring.take_back(back)) {
            kept.resize(kept.size() - back);
            ++taken_back;
        }
        if (round % 50 == 0) std::this_thread::yield();
    }
    done.store(true);
    consumer.join();
    EXPECT_GT(taken_back, 0);
    // Read in order, nothing taken back among it, and nothing kept left out.
    EXPECT_EQ(read_all, kept);
}

TEST_F(Render, ADryRingEndsInSilenceAndCountsOnlyWhatItTook) {
    auto out = shared();
    Renderer renderer(44100, 2, out, cells, paused);
    ASSERT_EQ(out->ring.write(std::vector<float>(200, 0.5F)), 200U);
    const auto heard = render(renderer, 256);
    EXPECT_THAT(std::vector<float>(heard.begin(), heard.begin() + 200), testing::Each(0.5F));
    EXPECT_THAT(std::vector<float>(heard.begin() + 200, heard.end()), testing::Each(0.0F));
    EXPECT_EQ(out->frames_played.load(), 100U);
}

TEST_F(Render, AFlushFadesOutWhatItSkipsThenPlaysWhatFollows) {
    const test::Pcm tone = test::sine(440, 0.1);
    const test::Pcm next = test::sine(660, 0.1, 44100, 2, 0.3);
    for (const bool fade_in : {false, true}) {
        auto out = shared();
        Renderer renderer(44100, 2, out, cells, paused);
        ASSERT_EQ(out->ring.write(tone.samples), tone.samples.size());
        std::vector<float> heard = render(renderer, 100);
        out->fade_in_after_flush.store(fade_in);
        out->ring.flush();
        ASSERT_EQ(out->ring.write(next.samples), next.samples.size());
        append(heard, render(renderer, 1000));

        // The skipped samples are heard only as the fade, and not counted as played.
        EXPECT_EQ(out->frames_played.load(), 100 + 1000 - fade_frames) << fade_in;
        const std::size_t exact_from = 100 + fade_frames + (fade_in ? fade_frames : 0);
        EXPECT_TRUE(std::equal(heard.begin() + 2 * exact_from, heard.end(),
                               next.samples.begin() + 2 * (exact_from - 100 - fade_frames)))
            << fade_in;
        EXPECT_LT(test::largest_step(heard, 2), 0.035F) << fade_in;
    }
}

TEST_F(Render, AfterASpeedChangeTheInterpolatorStaysUntilAFlush) {
    auto out = shared(1);
    Renderer renderer(44100, 1, out, cells, paused);
    const test::Pcm tone = test::sine(440, 0.2, 44100, 1);
    ASSERT_EQ(out->ring.write(tone.samples), tone.samples.size());
    cells->speed.store(1.1F);
    render(renderer, 100, 1);
    cells->speed.store(1.0F);
    const auto played_before = out->frames_played.load();
    const auto interpolated = render(renderer, 100, 1);
    EXPECT_NEAR(static_cast<double>(out->frames_played.load() - played_before), 100, 1);
    EXPECT_FALSE(
        std::equal(interpolated.begin(), interpolated.end(), tone.samples.begin() + played_before - 2));

    out->fade_in_after_flush.store(false);
    out->ring.flush();
    out->flush.store(true);
    ASSERT_EQ(out->ring.write(tone.samples), tone.samples.size());
    render(renderer, fade_frames, 1);
    const auto direct = render(renderer, 100, 1);
    EXPECT_TRUE(std::equal(direct.begin(), direct.end(), tone.samples.begin()));
    EXPECT_EQ(cells->level_left.load(), cells->level_right.load());
}

TEST(OutputChoice, DeviceAndFormatFallBackToTheDefault) {
    const OutputDevice speakers = test::FakeAudio::device("Speakers", true);
    OutputDevice narrow = test::FakeAudio::device("Narrow", false);
    narrow.configs = {{2, 44100, 48000}};
    const std::vector<OutputDevice> devices = {speakers, narrow};

    EXPECT_EQ(choose_device(devices, "Narrow")->name, "Narrow");
    EXPECT_EQ(choose_device(devices, "Missing")->name, "Speakers");
    EXPECT_EQ(choose_device(devices, std::nullopt)->name, "Speakers");
    EXPECT_EQ(choose_device({narrow}, std::nullopt), nullptr);
    EXPECT_EQ(choose_format(narrow, {44100, 2}), (DeviceFormat{44100, 2}));
    EXPECT_EQ(choose_format(narrow, {96000, 2}), (DeviceFormat{48000, 2}));
    narrow.default_format.reset();
    EXPECT_EQ(choose_format(narrow, {96000, 6}), (DeviceFormat{96000, 6}));

    test::FakeAudio none;
    none.set_devices({});
    auto cells = std::make_shared<EngineCells>();
    EXPECT_EQ(
        open_output_stream(none, std::nullopt, {44100, 2}, cells, std::make_shared<std::atomic<bool>>(false))
            .error(),
        "no audio output device found");
}

}  // namespace
}  // namespace vantor
