#pragma once

#include "app/prefs.hpp"
#include "ui/theme/color.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vantor::ui {

/// The nine colour schemes are the preference's own; 0-5 are dark, 6-8 light.
using vantor::ColorScheme;
using vantor::is_dark;

inline constexpr std::size_t scheme_count = 9;

struct SchemeInfo {
    std::string_view name;
    std::string_view serialised;
    std::string_view description;
};

/// Without a `second` the second accent is derived from the accent.
struct SchemeColors {
    Rgb background, panel, raised, hover, border, text, muted, accent, on_accent;
    std::optional<Rgb> second;
};

const SchemeInfo& scheme_info(ColorScheme scheme);
const SchemeColors& scheme_colors(ColorScheme scheme);
std::optional<ColorScheme> scheme_from_index(unsigned index);
std::optional<ColorScheme> scheme_from_name(std::string_view serialised);

constexpr bool is_plain(ColorScheme scheme) {
    return scheme == ColorScheme::PlainDark || scheme == ColorScheme::PlainLight;
}

/// The accent and its text colour as a scheme shows them. A custom accent counts only for the two
/// Plain schemes, where it is lightened (dark) or darkened (light) until it reads on the background.
AccentPair scheme_accent(ColorScheme scheme, std::optional<Rgb> custom_accent);

/// Every colour role a view reads, resolved for one scheme and accent. Alphas are 0..1.
struct ThemeColors {
    bool dark = true;
    Rgb background = 0;
    Rgb surface = 0;
    Rgb raised = 0;
    Rgb hover = 0;
    Rgb border = 0;
    Rgb text = 0;
    Rgb muted = 0;
    Rgb accent = 0;
    Rgb on_accent = 0;
    Rgb second_accent = 0;
    /// Hover tinted 8 % towards a chromatic accent in the light schemes; the hover colour otherwise.
    Rgb accent_tint = 0;
    Rgb selection = 0;
    float selection_alpha = 0.24F;
    Rgb overlay = 0;
    float overlay_alpha = 0;
    /// The hard shadow under modals and the toast: black at this alpha.
    float shadow_alpha = 0;

    friend bool operator==(const ThemeColors&, const ThemeColors&) = default;
};

/// The theme of a scheme. For a Plain scheme the custom accent wins over the cover accent, and the
/// cover accent over the scheme's own; the other schemes always keep their own.
ThemeColors theme_colors(ColorScheme scheme, std::optional<Rgb> custom_accent,
                         std::optional<AccentPair> cover_accent);

}  // namespace vantor::ui
