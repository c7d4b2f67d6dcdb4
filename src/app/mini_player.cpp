/*
 * Places the mini window, derives the id of a display and runs the open and close states of the
 * mini player. `toggle` changes the state at once but asks for the window through queued signals;
 * the window's owner reports back, and a report that doesn't fit the present state is ignored.
 */
#include "app/mini_player.hpp"

#include <QCryptographicHash>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vantor {
namespace {

constexpr int corner_margin = 24;
constexpr float volume_step = 0.05F;

}  // namespace

std::pair<int, int> mini_window_origin(const ScreenArea& area, std::optional<std::pair<int, int>> wanted,
                                       std::optional<ScreenArea> keep_clear) {
    // The lower bound of `area.x` keeps the clamp's limits in order when the area is narrower than
    // the window; `std::clamp` is undefined with them swapped. The same goes for y.
    const int max_x = std::max(area.x + area.width - mini_window_width, area.x);
    const int max_y = std::max(area.y + area.height - mini_window_height, area.y);
    // In a 1440 by 900 area at 0,0 the limits are 1060 and 788, so the default corner is 1036,764.
    auto [x, y] = wanted.value_or(std::pair(max_x - corner_margin, max_y - corner_margin));
    const auto covers = [&](const ScreenArea& other) {
        // The comparisons are strict, so rectangles that only touch don't count as covering.
        return x < other.x + other.width && other.x < x + mini_window_width && y < other.y + other.height &&
               other.y < y + mini_window_height;
    };
    // Only the default corner gives way; a wanted place is kept even over the main window. With
    // `keep_clear` starting at y 750, the corner at 764 moves up to 750 - 24 - 112 = 614.
    if (!wanted && keep_clear && covers(*keep_clear)) y = keep_clear->y - corner_margin - mini_window_height;
    return {std::clamp(x, area.x, max_x), std::clamp(y, area.y, max_y)};
}

ScreenArea main_window_foot(const ScreenArea& main_window) {
    // The transport bar (`NowPlayingBar`), then the toast's distance from the window's bottom
    // edge and two of its lines.
    constexpr int transport_bar_height = 88;
    constexpr int toast_top_from_bottom = 102 + 48;
    // The toast's 150 wins over the bar's 88, and a window lower than that is taken whole.
    const int height = std::min(std::max(transport_bar_height, toast_top_from_bottom), main_window.height);
    return {main_window.x, main_window.y + main_window.height - height, main_window.width, height};
}

std::optional<std::string> display_key(std::string_view name, std::string_view maker, std::string_view model,
                                       std::string_view serial) {
    if (name.empty() && maker.empty() && model.empty() && serial.empty()) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Changing the order of the parts, the separator or the hash gives displays new ids, so ids
    // kept from earlier runs would no longer match.
    for (const std::string_view part : {name, maker, model, serial}) {
        hash.addData(QByteArrayView(part.data(), static_cast<qsizetype>(part.size())));
        // A separator that no part holds, so that ("ab", "c") and ("a", "bc") differ.
        hash.addData(QByteArrayView("\0", 1));
    }
    // SHA-1 yields 20 bytes and a UUID holds 16.
    QByteArray bytes = hash.result().left(16);
    // Version 5 and the RFC 4122 variant, as a name-based UUID has them.
    bytes[6] = static_cast<char>((static_cast<unsigned char>(bytes[6]) & 0x0FU) | 0x50U);
    // Keeps the low six bits and sets the top two to 10: 0xFF becomes 0xBF.
    bytes[8] = static_cast<char>((static_cast<unsigned char>(bytes[8]) & 0x3FU) | 0x80U);
    const std::string hex = bytes.toHex().toStdString();
    return fmt::format("{}-{}-{}-{}-{}", hex.substr(0, 8), hex.substr(8, 4), hex.substr(12, 4),
                       hex.substr(16, 4), hex.substr(20, 12));
}

float mini_volume_step(float volume, bool up) {
    float next = up ? volume + volume_step : volume - volume_step;
    // Has to come before the clamp, which hands a NaN back unchanged.
    if (std::isnan(next)) return up ? 1.0F : 0.0F;
    return std::clamp(next, 0.0F, 1.0F);
}

MiniPlayer::MiniPlayer(Preferences& preferences, Saver& saver, Playback& playback, Notices& notices,
                       QObject* parent)
    : QObject(parent), preferences_(preferences), saver_(saver), playback_(playback), notices_(notices) {}

void MiniPlayer::set_state(MiniWindowState state) {
    if (state_ == state) return;
    state_ = state;
    // Opening is saved as not open; only a window reported on screen counts.
    saver_.set_mini_player_open(state_ == MiniWindowState::Open);
    emit state_changed();
}

void MiniPlayer::toggle() {
    switch (state_) {
        case MiniWindowState::Closed:
            set_state(MiniWindowState::Opening);
            // After the event at hand, so that a second toggle in it calls the opening off.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // A toggle since then may have set the state back to Closed, and then nothing
                    // is asked.
                    if (state_ == MiniWindowState::Opening) emit open_wanted();
                },
                Qt::QueuedConnection);
            return;
        case MiniWindowState::Opening: return set_state(MiniWindowState::Closed);
        case MiniWindowState::Open:
            // Closed before the window goes, so a `closed_elsewhere` caused by that closing finds
            // nothing to do.
            set_state(MiniWindowState::Closed);
            preferences_.write_prefs_now();
            QMetaObject::invokeMethod(this, &MiniPlayer::close_wanted, Qt::QueuedConnection);
            return;
    }
}

void MiniPlayer::opened() {
    if (state_ == MiniWindowState::Opening) set_state(MiniWindowState::Open);
}

void MiniPlayer::open_failed(const std::optional<std::string>& error) {
    if (state_ != MiniWindowState::Opening) return;
    set_state(MiniWindowState::Closed);
    if (error) notices_.show_toast(fmt::format("Couldn't open the mini player: {}", *error));
}

void MiniPlayer::closed_elsewhere() {
    if (state_ != MiniWindowState::Open) return;
    set_state(MiniWindowState::Closed);
    preferences_.write_prefs_now();
}

void MiniPlayer::set_place(MiniPlace place) {
    preferences_.set_mini_place(std::move(place));
}

void MiniPlayer::step_volume(bool up) {
    playback_.slide_volume(mini_volume_step(playback_.volume(), up));
}

void MiniPlayer::step_seek(bool forward) {
    // A step set below one second seeks by one second, so the keys never do nothing.
    const double step = std::max<double>(preferences_.prefs().seek_step_secs, 1.0);
    playback_.seek_relative(forward ? step : -step);
}

}  // namespace vantor
