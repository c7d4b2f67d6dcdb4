#pragma once

#include "base/files.hpp"
#include "base/json.hpp"
#include "library/browse_state.hpp"
#include "player/dsp/equalizer.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

// The user's preferences and `prefs.json`. The reader forgives a field it can't use where that
// field has a safe default, and gives up on the whole file only where a value is plainly wrong.

namespace vantor {

/// The first six are dark, the last three light.
enum class ColorScheme : std::uint8_t {
    PlainDark,
    Monokai,
    Dracula,
    Nord,
    GruvboxDark,
    SolarizedDark,
    PlainLight,
    GruvboxLight,
    SolarizedLight
};

constexpr bool is_dark(ColorScheme scheme) {
    return scheme < ColorScheme::PlainLight;
}

}  // namespace vantor

namespace vantor::json {

/// Also reads the names that older versions wrote, each mapped to the plain scheme of its side.
template <>
struct Codec<ColorScheme> {
    static std::optional<ColorScheme> from_name(std::string_view name);
    static void read(Value value, ColorScheme& out);
    static void write(Writer& writer, ColorScheme scheme);
};

}  // namespace vantor::json

namespace vantor {

enum class Density : std::uint8_t { Compact, Normal, Spacious };
enum class QueueEnd : std::uint8_t { Stop, PlaySimilar };
enum class StartupPage : std::uint8_t { Labels, Albums, Recent, Tracks, Artists, Favourites };

/// Where the mini player window was last: the screen's UUID and the window's position.
struct MiniPlace {
    std::string display;
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const MiniPlace&, const MiniPlace&) = default;
};

struct Prefs {
    ColorScheme scheme = ColorScheme::PlainDark;
    /// What the dark/light flip returns to.
    std::optional<ColorScheme> flip_back;
    Density density = Density::Normal;
    bool show_catno = true;
    /// The accent follows the playing album's cover.
    bool sleeve_ink = false;
    /// 0xRRGGBB.
    std::optional<std::uint32_t> custom_accent;
    ReplayGainMode replay_gain = ReplayGainMode::Album;
    std::int8_t rg_preamp_db = 0;
    /// Applied to tracks that carry no ReplayGain values.
    std::int8_t rg_fallback_db = 0;
    EqSettings eq;
    /// None is the system's default device.
    std::optional<std::string> output_device;
    bool prefetch_enabled = true;
    QueueEnd queue_end = QueueEnd::PlaySimilar;
    std::uint16_t seek_step_secs = 5;
    std::uint8_t preview_start_pct = 35;
    bool scrobble_enabled = true;
    bool menubar_enabled = true;
    StartupPage startup_page = StartupPage::Labels;
    ViewMode default_view_mode = ViewMode::Grid;
    std::optional<MiniPlace> mini_place;
    /// The server library chosen as a filter, by account key. No entry: every library.
    std::map<std::string, std::uint32_t> selected_libraries;

    /// None for an empty key or an account without a choice.
    std::optional<std::uint32_t> selected_library(std::string_view account_key) const;

    friend bool operator==(const Prefs&, const Prefs&) = default;
};

constexpr auto json_names(json::Tag<Density>) {
    return std::array{"compact", "normal", "spacious"};
}
constexpr auto json_names(json::Tag<ReplayGainMode>) {
    return std::array{"off", "album", "track"};
}
constexpr auto json_names(json::Tag<QueueEnd>) {
    return std::array{"stop", "playsimilar"};
}
constexpr auto json_names(json::Tag<StartupPage>) {
    return std::array{"labels", "albums", "recent", "tracks", "artists", "favourites"};
}
constexpr auto json_names(json::Tag<ViewMode>) {
    return std::array{"grid", "contact", "table", "split"};
}

constexpr auto json_fields(json::Tag<MiniPlace>) {
    return json::fields("MiniPlace", json::required("display", &MiniPlace::display),
                        json::required("x", &MiniPlace::x), json::required("y", &MiniPlace::y))
        .last_key_wins();
}

/// Every member may be missing; one that is wrong spoils the whole equaliser.
struct PrefsEqCodec {
    static constexpr auto table = json::fields("EqSettings", json::defaulted("enabled", &EqSettings::enabled),
                                               json::defaulted("preamp_db", &EqSettings::preamp_db),
                                               json::defaulted("bands", &EqSettings::bands_db));

    static void read(json::Value value, EqSettings& out) { table.last_key_wins().read(value, out); }
    static void write(json::Writer& writer, const EqSettings& eq) { table.write(writer, eq); }
};

constexpr auto json_fields(json::Tag<Prefs>) {
    using json::defaulted;
    return json::fields(
        "Prefs", defaulted("scheme", &Prefs::scheme).tolerant(),
        defaulted("flip_back", &Prefs::flip_back).tolerant(),
        defaulted("density", &Prefs::density).tolerant(), defaulted("show_catno", &Prefs::show_catno),
        defaulted("sleeve_ink", &Prefs::sleeve_ink),
        defaulted("custom_accent", &Prefs::custom_accent).tolerant(),
        defaulted("replay_gain", &Prefs::replay_gain).tolerant(),
        defaulted("rg_preamp_db", &Prefs::rg_preamp_db), defaulted("rg_fallback_db", &Prefs::rg_fallback_db),
        defaulted("eq", &Prefs::eq).with<PrefsEqCodec>().tolerant(),
        defaulted("output_device", &Prefs::output_device).tolerant(),
        defaulted("prefetch_enabled", &Prefs::prefetch_enabled),
        defaulted("queue_end", &Prefs::queue_end).tolerant(),
        defaulted("seek_step_secs", &Prefs::seek_step_secs),
        defaulted("preview_start_pct", &Prefs::preview_start_pct),
        defaulted("scrobble_enabled", &Prefs::scrobble_enabled),
        defaulted("menubar_enabled", &Prefs::menubar_enabled),
        defaulted("startup_page", &Prefs::startup_page).tolerant(),
        defaulted("default_view_mode", &Prefs::default_view_mode).tolerant(),
        defaulted("mini_place", &Prefs::mini_place).tolerant(),
        defaulted("selected_libraries", &Prefs::selected_libraries).tolerant());
}

/// `Library/Application Support/vantor/prefs.json`.
Path prefs_path();

/// The preferences a file's text holds, or the failure that makes it unusable.
[[nodiscard]] Result<Prefs> prefs_from_text(std::string_view text);

/// Two spaces to a level, no line break at the end.
std::string prefs_text(const Prefs& prefs);

/// Never fails: a missing file gives the defaults, an unusable one is copied to "prefs.json.bak"
/// first. Blocks on the disk.
Prefs load_prefs(const Path& path);

/// Writes at once on the calling thread. A failure is one line on standard error.
void save_prefs(const Path& path, const Prefs& prefs);

}  // namespace vantor
