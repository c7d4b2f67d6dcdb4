#pragma once

#include "app/appearance.hpp"
#include "app/session.hpp"
#include "ui/theme/color.hpp"

#include <QImage>

#include <optional>

// The accent colours of the playing album's cover: the dominant and a second hue of its colourful
// pixels, each fitted to the scheme's background. Pure apart from reading the file; safe from any
// thread.

namespace vantor::ui {

/// The accent set of a decoded cover, for a scheme with this background; none for an empty image.
std::optional<CoverAccent> cover_accent_of(const QImage& cover, Rgb background, bool dark);

/// The same from a cover file, recognised by its first bytes (then by its name); none when it can't
/// be read or decoded.
std::optional<CoverAccent> derive_cover_accent(const Path& cover_file, Rgb background, bool dark);

/// The set `t` of the way from `from` to `to` (0..1), each colour mixed in OKLCH; the text on the
/// accent is whichever of white and near-black reads better on the mixed accent.
CoverAccent mixed_accent(const CoverAccent& from, const CoverAccent& to, float t);

/// A new accent fades in over this many steps, 24 ms apart.
inline constexpr int accent_fade_steps = 10;

/// How far a fade has come at `step` (1 to `accent_fade_steps`): eased out, so it starts fast.
float accent_fade_step(int step);

/// Answers every cover accent that `appearance` asks for, in the background through `session`, so
/// that an answer for another server is dropped. The new accent fades in from the one shown.
void derive_cover_accents(Appearance& appearance, Session& session);

}  // namespace vantor::ui
