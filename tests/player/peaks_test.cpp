/*
 * Checks the waveform peaks from the decoded file to the cache: compute_peaks reduces audio to 160
 * columns of overall and band levels, the helpers scale them to bytes, and the cache stores them
 * by track id. The worker test joins these steps on a background thread, where a finished run both
 * saves the record and hands it to a callback.
 */
#include "player/waveform/peaks.hpp"

#include "player/engine/background.hpp"
#include "support/player/audio_files.hpp"
#include "support/temp_home.hpp"

#include <gmock/gmock.h>

#include <atomic>

namespace vantor {
namespace {

using testing::Each;
using testing::ElementsAre;

TEST(Peaks, SilenceSitsOnTheFloors) {
    const test::TempDir dir;
    // An amplitude of 0 gives a valid file with nothing to hear, so each level falls to its lowest
    // value instead of 0.
    test::Pcm silence = test::sine(440, 1.0, 44100, 2, 0.0);
    test::encode(silence, dir / "silent.flac");
    const auto peaks = compute_peaks(dir / "silent.flac", "flac");
    ASSERT_TRUE(peaks) << peaks.error();
    EXPECT_EQ(peaks->overall.size(), 160U);
    EXPECT_THAT(peaks->overall, Each(16));
    EXPECT_THAT(peaks->low, Each(6));
    EXPECT_THAT(peaks->high, Each(6));
}

TEST(Peaks, BandsFollowTheSoundAndMonoEqualsIdenticalStereo) {
    const test::TempDir dir;
    test::Pcm low = test::sine(80, 1.0, 44100, 1);
    test::Pcm high = test::sine(8000, 1.0, 44100, 1);
    test::encode(test::concat(low, high), dir / "mono.wav");
    test::Pcm stereo = test::concat(test::sine(80, 1.0, 44100, 2), test::sine(8000, 1.0, 44100, 2));
    test::encode(stereo, dir / "stereo.wav");

    const auto mono = compute_peaks(dir / "mono.wav", std::nullopt);
    const auto both = compute_peaks(dir / "stereo.wav", std::nullopt);
    ASSERT_TRUE(mono && both);
    EXPECT_EQ(*mono, *both);
    // The first half is bass, the second treble.
    EXPECT_GT(mono->low[40], mono->high[40]);
    // The 160 columns cover 2 s, 80 to each second, so column 40 lies in the middle of the bass
    // and column 120 in the middle of the treble.
    EXPECT_GT(mono->high[120], mono->low[120]);
    EXPECT_EQ(compute_peaks(dir / "absent.wav", std::nullopt).error(),
              "open waveform file: No such file or directory (os error 2)");
}

TEST(Peaks, ColumnsAndLevelsFollowTheirRules) {
    std::vector<float> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back(static_cast<float>(i) / 20);
    const std::vector<float> columns = resample_columns(twenty);
    ASSERT_EQ(columns.size(), 160U);
    EXPECT_EQ(columns[0], 0.0F);
    // Twenty values stretch over 160 columns, and the last column still holds the last value, 19 /
    // 20.
    EXPECT_FLOAT_EQ(columns[159], 19.0F / 20);
    EXPECT_THAT(resample_columns({}), Each(0.0F));

    std::vector<float> ramp(160);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i);
    // The reference is not the maximum of 159: the four loudest columns lie above it, so a few
    // spikes do not set the scale.
    EXPECT_EQ(reference_level(ramp), 155.0F);
    // Zero gives the floor of 16, and whatever is at or above the reference gives 255. Half the
    // reference gives 158, more than the 135.5 of a straight line, so quiet parts stay visible.
    EXPECT_THAT(quantise_levels({0, 0.5F, 1, 2}, 1, 16), ElementsAre(16, 158, 255, 255));
}

TEST(PeaksCache, ReadsCurrentFilesAndFallsBackToLegacyOnes) {
    const test::TempHome home;
    const PeaksRecord record{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    save_peaks("a/b:c", record);
    // After the four-byte mark the values are interleaved by column: the first of each of the four
    // lists, then the second of each, 4 + 2 * 4 = 12 bytes.
    EXPECT_EQ(test::file_bytes(peaks_file_path("a/b:c")), std::string("S3P1\1\3\5\7\2\4\6\x08", 12));
    EXPECT_EQ(peaks_file_path("a/b:c").parent_path(), peaks_cache_dir());
    EXPECT_EQ(find_cached_peaks("a/b:c"), record);
    EXPECT_TRUE(has_current_peaks_file("a/b:c"));
    // Another track whose id differs only in what the file name drops has peaks of its own.
    EXPECT_FALSE(has_current_peaks_file("abc"));

    // The older format is one plain byte per column. The length is passed because the data starts
    // with a zero byte, which would end a C string.
    test::put_file(peaks_cache_dir() / "old.peaks", std::string("\0\x64\xff", 3));
    // A mark without columns, another mark, and six bytes that do not divide into columns of four:
    // each must lead to the older file.
    for (const std::string broken : {"S3P1", "S3P2abcd", "S3P1abcdef"}) {
        test::put_file(peaks_cache_dir() / "old.s3peaks", broken);
        const auto legacy = find_cached_peaks("old");
        ASSERT_TRUE(legacy) << broken;
        EXPECT_THAT(legacy->overall, ElementsAre(0, 100, 255));
        // The bands are estimated from the overall level, in shares that fit 0.88, 0.72 and 0.48:
        // 100 gives 88, 72 and 48. A level of 0 gives their floors of 12, 10 and 8.
        EXPECT_THAT(legacy->low, ElementsAre(12, 88, 224));
        EXPECT_THAT(legacy->mid, ElementsAre(10, 72, 184));
        EXPECT_THAT(legacy->high, ElementsAre(8, 48, 122));
    }
    EXPECT_FALSE(find_cached_peaks("nothing"));
}

TEST(PeaksWorker, AStopEndsTheWorkersThatRunAndNotThoseThatFollow) {
    const test::TempHome home;
    // Long enough to be read for a while after the start.
    test::encode(test::sine(440, 20.0, 44100, 2), home / "long.wav");
    // Atomic because the workers call back from their own threads.
    std::atomic<int> delivered = 0;
    const auto count = [&](std::string, PeaksRecord) { ++delivered; };

    start_waveform_worker(home / "long.wav", "stopped", std::nullopt, count);
    stop_waveform_workers();
    // Without this wait the count would be 0 merely because the worker had not finished yet.
    ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(20)));
    EXPECT_EQ(delivered, 0);
    EXPECT_FALSE(has_current_peaks_file("stopped")) << "a stopped worker saves nothing";

    start_waveform_worker(home / "long.wav", "later", std::nullopt, count);
    ASSERT_TRUE(wait_for_background_threads(std::chrono::seconds(20)));
    EXPECT_EQ(delivered, 1);
    EXPECT_TRUE(has_current_peaks_file("later"));

    const CancelFlag stop;
    stop.cancel();
    // A flag cancelled beforehand gives an error, not a partial record.
    EXPECT_FALSE(compute_peaks(home / "long.wav", std::nullopt, stop));
}

}  // namespace
}  // namespace vantor
