/*
 * Builds the short strings the listening page prints from a queue entry, its album and a few
 * playback facts, and works out where the upcoming entries begin. The functions share no state and
 * don't call each other. Where there may be nothing to print, the result is an empty optional
 * rather than an empty string.
 */
#include "ui/listening/listening_texts.hpp"

#include "base/unicode.hpp"

#include <fmt/format.h>

#include <cmath>

namespace vantor::ui {

std::string listening_caption(const QueueItem& item, const Album* album, bool previewing, bool show_catno) {
    std::string caption;
    // The dot goes in only once something stands before it, so an unknown part leaves no stray
    // separator.
    const auto add = [&](std::string_view part) {
        if (!caption.empty()) caption += " · ";
        caption += part;
    };
    if (previewing) add("PREVIEW");
    if (album != nullptr && album->release_type) add(to_upper(*album->release_type));
    if (!item.labels.empty()) add(to_upper(item.labels.front()));
    if (show_catno && item.catalog_num) add(*item.catalog_num);
    if (album != nullptr) {
        if (const auto date = album->display_date()) add(*date);
    }
    return caption.empty() ? "NOW PLAYING" : caption;
}

std::optional<std::string> release_length_text(float duration_secs) {
    if (!std::isfinite(duration_secs) || duration_secs <= 0) return std::nullopt;
    // Rounding comes before the split into minutes and seconds: 59.6 becomes 60 and prints "1:00",
    // never "0:60".
    const auto total = static_cast<std::uint64_t>(std::llround(static_cast<double>(duration_secs)));
    if (total >= 3600) return fmt::format("{}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
    return fmt::format("{}:{:02}", total / 60, total % 60);
}

std::optional<std::string> listening_bpm_text(std::optional<std::uint16_t> bpm, float speed) {
    if (!bpm || *bpm == 0) return std::nullopt;
    // A speed of 1.004 still counts as normal and prints the plain tempo. NaN and infinity leave
    // here too, before the arithmetic below.
    if (!std::isfinite(speed) || std::abs(speed - 1.0F) < 0.005F) return fmt::format("{} BPM", *bpm);
    // 128 BPM at speed 1.05 is 134.4 and shows as 134. The bounds of 65535 here and 0 below keep
    // the cast to an unsigned integer in range.
    const double heard =
        std::min(std::round(static_cast<double>(*bpm) * static_cast<double>(speed)), 65535.0);
    return fmt::format("{} → {} BPM", *bpm, static_cast<std::uint32_t>(std::max(heard, 0.0)));
}

std::string channel_word(std::optional<std::uint32_t> channels) {
    if (channels == 2U) return "Stereo";
    if (channels == 1U) return "Mono";
    return "PCM";
}

std::size_t upcoming_start(std::optional<std::size_t> current, std::size_t queue_length) {
    // With 5 entries, a current of 4 gives 5, so nothing follows, while a current of 5 or more is
    // past the end and counts as none.
    if (!current || *current >= queue_length) return 0;
    return *current + 1;
}

std::optional<std::string> release_message(const ReleaseFacts& facts) {
    // A load error wins over everything else, even over tracks that are already loaded.
    if (facts.load_error) return fmt::format("Couldn't load tracks: {}", *facts.load_error);
    if (!facts.loaded_tracks || !facts.has_album_record) {
        if (!facts.signed_in && facts.sync_error)
            return fmt::format("Couldn't load tracks: {}", *facts.sync_error);
        if (!facts.signed_in) return "Sign in to Navidrome to load tracks";
        // An album that no library of the account holds has nothing to wait for.
        if (facts.has_album_id && facts.has_album_record) return "Loading album tracklist…";
        return "No album metadata";
    }
    // The block above returns whenever the count is unset, so it can be dereferenced here.
    if (*facts.loaded_tracks == 0) return "No tracks on release";
    return std::nullopt;
}

}  // namespace vantor::ui
