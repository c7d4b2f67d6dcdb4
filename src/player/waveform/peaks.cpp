/*
 * Computes a track's waveform as four rows of byte levels and keeps it in a cache file.
 * compute_peaks decodes the audio, splits it into bands with low-pass filters, collects levels in
 * short buckets, then resamples them to a fixed number of columns and scales those to bytes.
 * start_waveform_worker does this on a detached thread, saving the record before delivering it,
 * and find_cached_peaks reads it back. Workers take a copy of the current stop flag when they are
 * started, so one call can end those already running without touching later ones.
 */
#include "player/waveform/peaks.hpp"

#include "base/paths.hpp"
#include "decoding/decoder.hpp"
#include "player/engine/background.hpp"
#include "server/art/art_cache.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace vantor {
namespace {

/// The stop that the waveforms being read share; a stop ends them and leaves a fresh one for those
/// started later.
struct WorkerStop {
    std::mutex lock;
    CancelFlag current;
};

WorkerStop& worker_stop() {
    // Never destroyed: a detached worker may still ask after the program's statics are gone.
    static auto* instance = new WorkerStop();
    return *instance;
}

CancelFlag current_worker_stop() {
    WorkerStop& stop = worker_stop();
    const std::scoped_lock held(stop.lock);
    return stop.current;
}

// Takes no negative values: only the upper end is capped, and converting a negative float to an
// unsigned byte is undefined.
std::uint8_t round_byte(float value) {
    return static_cast<std::uint8_t>(std::min(std::round(value), 255.0F));
}

/// Two cascaded one-pole low-pass sections.
struct LowPass {
    float a = 0;
    float s1 = 0;
    float s2 = 0;
    float operator()(float x) {
        // Each section moves by the fraction `a` towards its input, and the second follows the
        // first's new state. From rest with a = 0.5, an input of 1 gives s1 = 0.5 and s2 = 0.25.
        // The state carries over between samples, so channels can't share a filter.
        s1 += a * (x - s1);
        s2 += a * (s1 - s2);
        return s2;
    }
};

// The step that gives a one-pole filter this cutoff: 240 Hz at 48,000 Hz gives about 0.031, 2,800
// Hz about 0.307. The clamp keeps the filter from freezing or from passing its input straight
// through.
float coefficient(float cutoff, float fs) {
    return std::clamp(1 - std::exp(-6.2831855F * cutoff / fs), 0.001F, 0.99F);
}

/// Four levels per bucket: the mean square and the peak, mixed when the bucket closes.
struct Buckets {
    std::array<std::vector<float>, 4> levels;
    // Summed in double, since a float would lose small squares against a large running sum.
    std::array<double, 4> sums{};
    std::array<float, 4> peaks{};
    std::size_t frames = 0;

    void add(const std::array<float, 4>& values) {
        for (std::size_t i = 0; i < 4; ++i) {
            sums[i] += static_cast<double>(values[i]) * values[i];
            peaks[i] = std::max(peaks[i], values[i]);
        }
        ++frames;
    }

    void close() {
        // Avoids dividing by zero when the track ends exactly on a bucket's edge and the closing
        // call finds no frames.
        if (frames == 0) return;
        for (std::size_t i = 0; i < 4; ++i) {
            const auto rms = static_cast<float>(std::sqrt(sums[i] / static_cast<double>(frames)));
            // A peak of 0.8 with an RMS of 0.4 gives 0.28 + 0.26 = 0.54, so a lone click stands
            // out less than sustained loudness.
            levels[i].push_back(0.35F * peaks[i] + 0.65F * rms);
        }
        sums = {};
        peaks = {};
        frames = 0;
    }
};

}  // namespace

Path peaks_cache_dir() {
    return cache_folder() / "peaks";
}

Path peaks_file_path(std::string_view track_id) {
    return peaks_cache_dir() / (sanitize_cache_key(track_id) + ".s3peaks");
}

bool has_current_peaks_file(std::string_view track_id) {
    std::error_code ignored;
    // Looks at the file's presence, not its content; an error counts as absent.
    return std::filesystem::is_regular_file(peaks_file_path(track_id), ignored);
}

std::optional<PeaksRecord> find_cached_peaks(std::string_view track_id) {
    // The layout is a 4-byte mark, then four bytes per column: overall, low, mid, high. Hence a
    // size divisible by 4 and at least 8, which is one column. Anything else falls through to the
    // older format.
    if (const auto bytes = read_file(peaks_file_path(track_id));
        bytes && bytes->size() >= 8 && bytes->size() % 4 == 0 && bytes->starts_with("S3P1")) {
        PeaksRecord record;
        for (std::size_t at = 4; at < bytes->size(); at += 4) {
            record.overall.push_back(static_cast<std::uint8_t>((*bytes)[at]));
            record.low.push_back(static_cast<std::uint8_t>((*bytes)[at + 1]));
            record.mid.push_back(static_cast<std::uint8_t>((*bytes)[at + 2]));
            record.high.push_back(static_cast<std::uint8_t>((*bytes)[at + 3]));
        }
        return record;
    }
    const auto legacy = read_file(peaks_cache_dir() / (sanitize_cache_key(track_id) + ".peaks"));
    if (!legacy || legacy->empty()) return std::nullopt;
    PeaksRecord record;
    for (const char c : *legacy) {
        // Converted first because char may be signed, and a level of 200 would then read as -56.
        const auto b = static_cast<std::uint8_t>(c);
        record.overall.push_back(b);
        // The older format has the overall level alone, so the bands are estimated from it with a
        // minimum each: 100 becomes 88, 72 and 48, while 10 becomes 12, 10 and 8.
        record.low.push_back(std::max<std::uint8_t>(round_byte(b * 0.88F), 12));
        record.mid.push_back(std::max<std::uint8_t>(round_byte(b * 0.72F), 10));
        record.high.push_back(std::max<std::uint8_t>(round_byte(b * 0.48F), 8));
    }
    return record;
}

std::vector<float> resample_columns(const std::vector<float>& levels) {
    const std::size_t m = levels.size();
    std::vector<float> columns(peaks_columns, 0.0F);
    if (m == 0) return columns;
    for (std::size_t i = 0; i < peaks_columns; ++i) {
        const std::size_t first = m * i / peaks_columns;
        // Takes at least one level, so the mean below never divides by zero. With fewer levels
        // than columns, neighbours repeat a level: 3 levels spread over 6 columns would give
        // columns 0 and 1 both level 0.
        const std::size_t end = std::min(std::max(m * (i + 1) / peaks_columns, first + 1), m);
        float largest = 0;
        float sum = 0;
        for (std::size_t j = first; j < end; ++j) {
            largest = std::max(largest, levels[j]);
            sum += levels[j];
        }
        // Levels 0.2 and 0.6 give 0.27 + 0.22 = 0.49, between their mean and their peak.
        columns[i] = 0.45F * largest + 0.55F * (sum / static_cast<float>(end - first));
    }
    return columns;
}

// Takes a copy because it sorts. Of 100 levels it picks index 97, so the two largest can't set the
// scale alone. The lower bound keeps quantise_levels from dividing by zero.
float reference_level(std::vector<float> levels) {
    if (levels.empty()) return 0.0001F;
    std::sort(levels.begin(), levels.end());
    const auto index = static_cast<std::size_t>(static_cast<float>(levels.size() - 1) * 0.98F);
    return std::max(levels[index], 0.0001F);
}

std::vector<std::uint8_t> quantise_levels(const std::vector<float>& levels, float reference,
                                          std::uint8_t floor) {
    std::vector<std::uint8_t> bytes(levels.size(), floor);
    // Silence stays flat at the floor instead of having its noise scaled up.
    if (std::all_of(levels.begin(), levels.end(), [](float v) { return v <= 0.000001F; })) return bytes;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const float t = std::clamp(levels[i] / reference, 0.0F, 1.0F);
        // The exponent below 1 lifts quiet parts: a quarter of the reference with floor 6 gives
        // 94, where a straight line would give 68. Levels above the reference end at 255.
        const float value = std::round(floor + std::pow(t, 0.75F) * (255.0F - floor));
        bytes[i] = static_cast<std::uint8_t>(std::clamp(value, static_cast<float>(floor), 255.0F));
    }
    return bytes;
}

Result<PeaksRecord> compute_peaks(const Path& file, const std::optional<std::string>& suffix,
                                  const CancelFlag& stop) {
    auto source = FileSource::open(file);
    // Relies on the error of FileSource::open beginning with "open local file: ", which is cut off
    // so that the new prefix replaces it.
    if (!source)
        return fail("open waveform file: {}",
                    source.error().substr(std::string_view("open local file: ").size()));
    auto opened = OpenedDecoder::open(std::move(*source), suffix);
    if (!opened) return fail_with(opened.error());
    OpenedDecoder& decoder = **opened;

    const std::uint32_t rate = decoder.sample_rate();
    const std::uint32_t channels = decoder.channels();
    // The lower bound also keeps a rate of 0 from becoming a divisor in `coefficient`.
    const float fs = std::max(static_cast<float>(rate), 8000.0F);
    const float high_cut = std::min(2800.0F, 0.44F * fs);
    const float low_cut = std::min(240.0F, 0.44F * fs);
    // A twentieth of a second, 2,205 frames at 44,100 Hz; below 5,120 Hz the minimum of 256
    // applies.
    const std::size_t bucket = std::max<std::size_t>(rate / 20, 256);

    std::array<LowPass, 2> low{};
    std::array<LowPass, 2> high{};
    for (auto& f : low) f.a = coefficient(low_cut, fs);
    for (auto& f : high) f.a = coefficient(high_cut, fs);

    Buckets buckets;
    std::vector<float> samples;
    for (;;) {
        // Asked once per packet, so a stop takes effect without decoding the rest, and nothing is
        // saved.
        if (stop.cancelled()) return fail("waveform stopped");
        // decode_next appends, so the last packet's samples must go first.
        samples.clear();
        const DecodeOutcome outcome = decoder.decode_next(samples);
        if (outcome.step == DecodeStep::End) break;
        if (outcome.step == DecodeStep::Failed) {
            // A failure before the first full bucket is an error; after that the part already
            // decoded still gives a waveform.
            if (buckets.levels[0].empty()) return fail_with(outcome.error);
            break;
        }
        for (std::size_t at = 0; at + channels <= samples.size(); at += channels) {
            const float l = samples[at];
            const float lo_l = low[0](l);
            const float hi_l = high[0](l);
            // Mono counts as two equal channels, so the averages below hold for both cases.
            // Channels after the second are not used.
            float r = l;
            float lo_r = lo_l;
            float hi_r = hi_l;
            if (channels >= 2) {
                r = samples[at + 1];
                lo_r = low[1](r);
                hi_r = high[1](r);
            }
            // Mid is what lies between the two filters, high what the upper one removes. With both
            // channels at 0.5, low at 0.1 and the upper filter at 0.3, the values are 0.5, 0.1,
            // 0.224 and 0.31.
            buckets.add({
                0.5F * (std::abs(l) + std::abs(r)),
                0.5F * (std::abs(lo_l) + std::abs(lo_r)),
                0.5F * (std::abs(hi_l - lo_l) + std::abs(hi_r - lo_r)) * 1.12F,
                0.5F * (std::abs(l - hi_l) + std::abs(r - hi_r)) * 1.55F,
            });
            if (buckets.frames == bucket) buckets.close();
        }
    }
    // Keeps the last, partly filled bucket.
    buckets.close();

    std::array<std::vector<float>, 4> columns;
    for (std::size_t i = 0; i < 4; ++i) columns[i] = resample_columns(buckets.levels[i]);
    // One reference for the three bands preserves their proportions; with its own, a faint band
    // would look as strong as a loud one.
    const float band_reference = std::max(
        {reference_level(columns[1]), reference_level(columns[2]), reference_level(columns[3]), 0.0001F});
    return PeaksRecord{
        .overall = quantise_levels(columns[0], reference_level(columns[0]), 16),
        .low = quantise_levels(columns[1], band_reference, 6),
        .mid = quantise_levels(columns[2], band_reference, 6),
        .high = quantise_levels(columns[3], band_reference, 6),
    };
}

void save_peaks(std::string_view track_id, const PeaksRecord& peaks) {
    std::string bytes = "S3P1";
    const auto at = [](const std::vector<std::uint8_t>& list, std::size_t j) {
        // `overall` sets the number of columns; a shorter band is filled with 0 to keep the
        // four-byte step.
        return static_cast<char>(j < list.size() ? list[j] : 0);
    };
    for (std::size_t j = 0; j < peaks.overall.size(); ++j) {
        bytes += {at(peaks.overall, j), at(peaks.low, j), at(peaks.mid, j), at(peaks.high, j)};
    }
    // A failed save is ignored, and the worker still delivers the peaks.
    static_cast<void>(save_file(peaks_file_path(track_id), bytes));
}

void start_waveform_worker(Path file, std::string track_id, std::optional<std::string> suffix,
                           std::function<void(std::string, PeaksRecord)> deliver,
                           std::shared_ptr<void> keep_alive) {
    // The stop flag is fetched here on the calling thread, so a stop issued after this call
    // reaches the worker even if its thread hasn't begun to run.
    static_cast<void>(spawn_detached(
        "vantor-waveform", [file = std::move(file), track_id = std::move(track_id),
                            suffix = std::move(suffix), deliver = std::move(deliver),
                            keep_alive = std::move(keep_alive), stop = current_worker_stop()]() mutable {
            if (auto peaks = compute_peaks(file, suffix, stop)) {
                // Saved first, because delivering moves both the id and the peaks away.
                save_peaks(track_id, *peaks);
                deliver(std::move(track_id), std::move(*peaks));
            }
            // The file has been read by now; for a stream this may be the last hold on it, and
            // then deletes it.
            keep_alive.reset();
        }));
}

void stop_waveform_workers() {
    WorkerStop& stop = worker_stop();
    const std::scoped_lock held(stop.lock);
    // Done under the lock, so a worker starting at the same moment gets either the cancelled flag
    // or the fresh one.
    stop.current.cancel_and_renew();
}

}  // namespace vantor
