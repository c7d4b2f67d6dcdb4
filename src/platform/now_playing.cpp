/*
 * Turns a snapshot of the playing track into what the status item and the system's controls show,
 * and clicks into commands. Each function works from its arguments alone and keeps nothing between
 * calls. The menu takes its first line from `status_item_title`, so both show the same text.
 */
#include "platform/now_playing.hpp"

#include "base/unicode.hpp"

#include <cmath>

namespace vantor {
namespace {

// NaN fails the comparison by itself; the finite test is what turns infinity into 0.
double positive_or_zero(double value) {
    return std::isfinite(value) && value > 0 ? value : 0;
}

constexpr std::size_t title_limit = 34;

}  // namespace

PublishedTimes published_times(const NowPlayingInfo& info) {
    PublishedTimes times{positive_or_zero(info.duration_secs), positive_or_zero(info.elapsed_secs)};
    // A duration of 0 means unknown; clamping to it would hold the elapsed time at 0.
    if (times.duration_secs > 0) times.elapsed_secs = std::min(times.elapsed_secs, times.duration_secs);
    return times;
}

double published_rate(const NowPlayingInfo& info) {
    if (!info.playing) return 0;
    return std::isfinite(info.rate) && info.rate > 0 ? info.rate : 1;
}

std::string status_item_title(const std::optional<NowPlayingInfo>& info) {
    if (!info) return "♪ vantor";
    std::string text;
    if (!info->title.empty() && !info->artist.empty()) {
        text = info->title + " — " + info->artist;
    } else if (info->title.empty()) {
        text = info->artist;
    } else {
        text = info->title;
    }
    const char* mark = info->playing ? "▶" : "❚❚";
    const char* favourite = info->favourite ? " ★" : "";
    // Only the track's text counts towards the limit; the mark, the star and the ellipsis come on
    // top of it.
    if (char_count(text) <= title_limit) return std::string(mark) + " " + text + favourite;
    // White space left at the cut is dropped, so the ellipsis directly follows a visible
    // character.
    std::u32string kept = code_points(first_chars(text, title_limit));
    while (!kept.empty() && is_white_space(kept.back())) kept.pop_back();
    std::string shortened;
    for (const char32_t code_point : kept) append_utf8(shortened, code_point);
    return std::string(mark) + " " + shortened + "…" + favourite;
}

bool icon_badge_wanted(const std::optional<NowPlayingInfo>& info) {
    return info && info->playing;
}

RemoteCommand status_click_command(StatusClick click, bool control_held) {
    using Kind = RemoteCommand::Kind;
    // Tested first, so a middle click stars even with Control held.
    if (click == StatusClick::Middle) return {Kind::StarPlayingTrack};
    if (click == StatusClick::Secondary || control_held) return {Kind::NextTrack};
    return {Kind::TogglePlayPause};
}

std::vector<StatusMenuEntry> status_menu(const std::optional<NowPlayingInfo>& info) {
    using Kind = RemoteCommand::Kind;
    std::vector<StatusMenuEntry> entries{
        {status_item_title(info), std::nullopt},
        {info && info->playing ? "Pause" : "Play", RemoteCommand{Kind::TogglePlayPause}},
        {"Next Track", RemoteCommand{Kind::NextTrack}},
    };
    // With no track there is nothing to star, so the entry is left out.
    if (info) {
        entries.push_back(
            {info->favourite ? "Remove Favourite" : "Favourite", RemoteCommand{Kind::StarPlayingTrack}});
    }
    return entries;
}

}  // namespace vantor
