#pragma once

#include "app/covers.hpp"
#include "app/playback.hpp"
#include "app/preferences.hpp"

#include <QObject>

#include <optional>

namespace vantor {

/// The five colours taken from the playing album's cover, each 0xRRGGBB.
struct CoverAccent {
    std::uint32_t accent = 0;
    std::uint32_t on_accent = 0;
    std::uint32_t second_accent = 0;
    std::uint32_t tint = 0;
    std::uint32_t second_tint = 0;

    friend bool operator==(const CoverAccent&, const CoverAccent&) = default;
};

/// What the window's theme must show.
struct ThemeRequest {
    ColorScheme scheme = ColorScheme::PlainDark;
    std::optional<std::uint32_t> custom_accent;
    std::optional<CoverAccent> cover_accent;

    friend bool operator==(const ThemeRequest&, const ThemeRequest&) = default;
};

/// A cover accent to derive: the cover file of an album, for a scheme, from a starting set.
struct AccentWanted {
    Path cover_file;
    std::string album_id;
    ColorScheme scheme = ColorScheme::PlainDark;
    bool dark = true;
    std::uint32_t background = 0;
    CoverAccent start;
};

/// The colours on screen: the chosen scheme, a scheme shown for a moment while the pointer rests
/// on it, and the accent that follows the playing album's cover in the two plain schemes.
/// Main thread only; `theme_wanted` carries every change to the window's theme.
class Appearance : public QObject {
    Q_OBJECT
    Q_PROPERTY(int scheme_preview READ scheme_preview NOTIFY scheme_preview_changed)

  public:
    Appearance(Preferences& preferences, Playback& playback, Covers& covers, QObject* parent = nullptr);

    /// Shows `scheme` without storing it; -1 ends the preview, which brings back the chosen one.
    Q_INVOKABLE void preview_scheme(int scheme);
    /// Ends the preview when it shows `scheme`: the pointer left its card, and the next card may
    /// have begun a preview of its own already.
    Q_INVOKABLE void end_preview_of(int scheme);
    /// -1 while none is shown.
    int scheme_preview() const { return preview_ ? static_cast<int>(*preview_) : -1; }

    /// Starts or drops the cover accent for what plays now.
    void update_dynamic_accent();
    /// The derivation of `wanted` ended: the accent shows if it is still the one wanted, and the
    /// answer says whether it was.
    bool set_cover_accent(const std::string& album_id, ColorScheme scheme, std::optional<CoverAccent> accent);
    const std::optional<CoverAccent>& cover_accent() const { return cover_accent_; }
    /// The album's cover changed: an accent taken from it is taken again.
    void cover_changed(const std::string& album_id);
    /// Another server: its covers are not this one's.
    void forget_cover_accent();

    /// The theme as it should be now.
    ThemeRequest theme() const;

  signals:
    void theme_wanted(const vantor::ThemeRequest& theme);
    /// Derive a cover accent from this cover, and hand it to `set_cover_accent`.
    void cover_accent_wanted(const vantor::AccentWanted& wanted);
    void scheme_preview_changed();

  private:
    void on_prefs_changed(std::uint64_t effects);
    void apply_theme();
    void set_preview(std::optional<ColorScheme> preview);

    Preferences& preferences_;
    Playback& playback_;
    Covers& covers_;
    std::optional<ColorScheme> preview_;
    std::optional<CoverAccent> cover_accent_;
    /// The album and scheme that the last derivation was started for.
    std::optional<std::pair<std::string, ColorScheme>> accent_key_;
};

/// The scheme's own accent set, which a derivation starts from when no cover accent is known.
CoverAccent plain_scheme_accent(ColorScheme scheme);

}  // namespace vantor
