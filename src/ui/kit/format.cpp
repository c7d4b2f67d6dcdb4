/*
 * Builds display strings from plain numbers, optional tags and album records, keeping no state
 * between calls. A missing value either empties the result or drops its own part along with the
 * separator. The stream text only decides which codec name to show, then hands over to the audio
 * quality text, so both share the rules for depth and rate.
 */
#include "ui/kit/format.hpp"

#include "base/text.hpp"
#include "library/fold_key.hpp"
#include "offline/format_class.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vantor::ui {

std::string format_duration(std::uint32_t seconds) {
    // The hour form pads its minutes: 3725 s gives 1 hour, 125 / 60 = 2 minutes and 5 seconds, so
    // "1:02:05".
    if (seconds >= 3600)
        return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

std::string format_track_length(std::optional<std::uint32_t> seconds) {
    if (!seconds) return {};
    return fmt::format("{}:{:02}", *seconds / 60, *seconds % 60);
}

std::string format_remaining_time(double position_secs, double duration_secs) {
    // A position past the end is clamped to 0 here. std::max hands a NaN difference through, and
    // the finite test below turns that, like infinity, into 0.
    const double remaining = std::max(duration_secs - position_secs, 0.0);
    std::uint64_t whole = 0;
    if (std::isfinite(remaining)) {
        // Casting a double beyond the integer's range is undefined, so anything from 1.8e19, just
        // under 2^64, takes the maximum instead. The cast drops fractions: 59.9 s left reads
        // "-0:59".
        whole = remaining >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(remaining);
    }
    return fmt::format("-{}:{:02}", whole / 60, whole % 60);
}

std::string format_byte_size(std::uint64_t bytes) {
    constexpr std::uint64_t kib = 1024, mib = kib * 1024, gib = mib * 1024;
    const auto value = static_cast<double>(bytes);
    // The unit is chosen from the exact byte count and rounding comes after: 1536 bytes are 1.5
    // and read "2 KB", while 1048575 bytes are still below a MB and read "1024 KB".
    if (bytes < kib) return fmt::format("{} B", bytes);
    if (bytes < mib) return fmt::format("{:.0f} KB", value / static_cast<double>(kib));
    if (bytes < gib) return fmt::format("{:.1f} MB", value / static_cast<double>(mib));
    return fmt::format("{:.2f} GB", value / static_cast<double>(gib));
}

std::string format_year_range(std::optional<std::uint16_t> first, std::optional<std::uint16_t> last) {
    if (!first || !last) return {};
    if (*first == *last) return fmt::format("{}", *first);
    return fmt::format("{}\u2013{}", *first, *last);
}

std::optional<std::string> format_audio_quality(std::optional<std::string_view> codec,
                                                std::optional<std::uint32_t> bit_depth,
                                                std::optional<std::uint32_t> sample_rate_hz) {
    const std::optional<std::string> name = codec ? std::optional(ascii_upper(*codec)) : std::nullopt;
    // Without a usable rate the depth is dropped too, and the result is none when the codec is
    // missing as well.
    if (!sample_rate_hz || *sample_rate_hz == 0) return name;
    // The server writes a depth of 0 for lossy files, which have none.
    if (bit_depth == 0U) bit_depth.reset();
    // Whole thousands go without a decimal: 96000 gives "96k", 44100 gives "44.1k".
    const std::uint32_t rate = *sample_rate_hz;
    // In single precision on purpose: 22050 Hz reads "22.0k", as the figure has always been shown.
    const std::string khz = rate % 1000 == 0 ? fmt::format("{}k", rate / 1000)
                                             : fmt::format("{:.1f}k", static_cast<float>(rate) / 1000.0F);
    if (name && bit_depth) return fmt::format("{} \u00b7 {}/{}", *name, *bit_depth, khz);
    if (name) return fmt::format("{} \u00b7 {}", *name, khz);
    if (bit_depth) return fmt::format("{}/{}", *bit_depth, khz);
    return khz;
}

std::optional<std::string> format_stream_quality(std::optional<std::string_view> suffix,
                                                 std::optional<std::uint32_t> bit_depth,
                                                 std::optional<std::uint32_t> sample_rate_hz,
                                                 std::optional<std::string_view> arrived) {
    const FormatClass format = suffix_format_class(suffix);
    const bool as_it_is = arrived && suffix && equals_ignoring_ascii_case(*arrived, *suffix);
    if (format == FormatClass::Unchanged || as_it_is)
        return format_audio_quality(suffix, bit_depth, sample_rate_hz);
    // Any class but AsMp3 that gets this far reads as FLAC. A suffix "opus" classed AsMp3 becomes
    // "opus → MP3" here and leaves the call below as "OPUS → MP3".
    const std::string_view target = format == FormatClass::AsMp3 ? "MP3" : "FLAC";
    // Upper-casing again below leaves the arrow alone, since it is not an ASCII letter.
    const std::string codec = suffix ? fmt::format("{} \u2192 {}", *suffix, target) : std::string(target);
    return format_audio_quality(codec, bit_depth, sample_rate_hz);
}

std::string format_album_info(const Album& album) {
    std::vector<std::string> parts;
    // The parts keep this order, and of several labels only the first is shown. An album with
    // nothing but the date 1999 ends in "(1999)".
    if (!album.labels.empty()) parts.push_back(album.labels.front());
    if (album.catalog_num) parts.emplace_back(*album.catalog_num);
    if (auto date = album.display_date()) parts.push_back(std::move(*date));
    if (parts.empty()) return fmt::format("{} \u2014 {}", album.artist, album.name);
    return fmt::format("{} \u2014 {} ({})", album.artist, album.name, join(parts, " \u00b7 "));
}

// The lookup compares exact text, so a key in the table has to be written as fold_key returns it,
// or its entry never matches. The array length has to follow the table: a larger one would add
// empty pairs, which an empty key would match.
std::string release_type_name(std::string_view written) {
    // The types that tagging tools write in lower case, by their folded form.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> spelled{{
        {"album", "Album"},
        {"single", "Single"},
        {"ep", "EP"},
        {"broadcast", "Broadcast"},
        {"other", "Other"},
        {"compilation", "Compilation"},
        {"soundtrack", "Soundtrack"},
        {"spokenword", "Spoken Word"},
        {"interview", "Interview"},
        {"audiobook", "Audiobook"},
        {"audio drama", "Audio Drama"},
        {"live", "Live"},
        {"remix", "Remix"},
        {"dj-mix", "DJ-mix"},
        {"mixtape/street", "Mixtape/Street"},
        {"demo", "Demo"},
        {"field recording", "Field Recording"},
    }};
    const std::string key = fold_key(written);
    const auto found = std::ranges::find(spelled, std::string_view(key),
                                         &std::pair<std::string_view, std::string_view>::first);
    // An unlisted type keeps its own spelling, apart from the trimming.
    return found != spelled.end() ? std::string(found->second) : std::string(trim(written));
}

}  // namespace vantor::ui
