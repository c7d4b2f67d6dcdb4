/*
 * Decides what the window's theme shows from three inputs: the stored preferences, a passing
 * scheme preview, and an accent derived from the playing album's cover. The derivation is a round
 * trip: `update_dynamic_accent` records album and scheme in `accent_key_` and emits a request, and
 * `set_cover_accent` takes the answer only while that key still matches. During a preview a new
 * accent is stored but not shown, and ending the preview brings it up.
 */
#include "app/appearance.hpp"

#include "app/prefs_change.hpp"

namespace vantor {

namespace {

constexpr std::uint32_t cover_size_px = 300;

bool follows_covers(ColorScheme scheme) {
    return scheme == ColorScheme::PlainDark || scheme == ColorScheme::PlainLight;
}

}  // namespace

CoverAccent plain_scheme_accent(ColorScheme scheme) {
    // Every scheme other than PlainLight gets the dark set.
    if (scheme == ColorScheme::PlainLight) return {0xB83A00, 0xFFFFFF, 0xB83A00, 0xE4E4E4, 0xE4E4E4};
    return {0xFF8234, 0x0B0B0B, 0xFF8234, 0x141414, 0x141414};
}

Appearance::Appearance(Preferences& preferences, Playback& playback, Covers& covers, QObject* parent)
    : QObject(parent), preferences_(preferences), playback_(playback), covers_(covers) {
    connect(&preferences_, &Preferences::prefs_changed, this,
            [this](quint64 effects) { on_prefs_changed(effects); });
    connect(&playback_, &Playback::now_playing_changed, this, [this] { update_dynamic_accent(); });
    connect(&covers_, &Covers::cover_ready, this, [this] { update_dynamic_accent(); });
    // A cover replaced under the same file name is derived again.
    connect(&covers_, &Covers::cover_changed, this,
            [this](const QString& cover_id) { cover_changed(cover_id.toStdString()); });
}

ThemeRequest Appearance::theme() const {
    const Prefs& prefs = preferences_.prefs();
    // A preview leaves the cover accent out, which is why accent changes need no new theme while
    // one is shown.
    if (preview_) return {*preview_, prefs.custom_accent, std::nullopt};
    return {prefs.scheme, prefs.custom_accent, prefs.sleeve_ink ? cover_accent_ : std::nullopt};
}

void Appearance::apply_theme() {
    emit theme_wanted(theme());
}

void Appearance::set_preview(std::optional<ColorScheme> preview) {
    if (preview_ == preview) return;
    preview_ = preview;
    emit scheme_preview_changed();
}

void Appearance::on_prefs_changed(std::uint64_t effects) {
    // Every change ends a preview, and the theme must then show the stored scheme again even when
    // the change itself touched no colour.
    const bool previewing = preview_.has_value();
    // Must come before `apply_theme`, since `theme()` prefers a preview over the stored scheme.
    set_preview(std::nullopt);
    if ((effects & prefs_effect::theme) == 0) {
        if (previewing) apply_theme();
        return;
    }
    // Without its key the same album and scheme pass the repeat check in `update_dynamic_accent`,
    // so the accent is derived anew.
    accent_key_.reset();
    apply_theme();
    update_dynamic_accent();
}

void Appearance::preview_scheme(int scheme) {
    // Anything outside 0 to SolarizedLight, such as -1, means no preview.
    const bool valid = scheme >= 0 && scheme <= static_cast<int>(ColorScheme::SolarizedLight);
    const std::optional<ColorScheme> wanted =
        valid ? std::optional(static_cast<ColorScheme>(scheme)) : std::nullopt;
    if (wanted == preview_) return;
    set_preview(wanted);
    apply_theme();
}

void Appearance::end_preview_of(int scheme) {
    if (scheme_preview() == scheme) preview_scheme(-1);
}

void Appearance::update_dynamic_accent() {
    const Prefs& prefs = preferences_.prefs();
    if (!prefs.sleeve_ink || !follows_covers(prefs.scheme)) {
        const bool had = cover_accent_.has_value();
        cover_accent_.reset();
        if (!had) return;
        accent_key_.reset();
        if (!preview_) apply_theme();
        return;
    }
    const auto item = playback_.playing_item();
    // With nothing playing, or an item without an album, the last accent stays.
    if (!item || item->album_id.empty()) return;
    // The next track of the same album stops here, as its accent is already derived or on its way.
    if (accent_key_ && accent_key_->first == item->album_id && accent_key_->second == prefs.scheme) return;
    const auto cover = covers_.cover_art(item->album_id, cover_size_px);
    // Not on disk yet: its arrival calls again.
    if (!cover) return;
    // Set only once the cover is found, or its later arrival would be taken for a repeat. Set
    // before the signal, because a directly connected receiver may answer at once and the answer
    // is checked against this key.
    accent_key_.emplace(item->album_id, prefs.scheme);
    const CoverAccent own = plain_scheme_accent(prefs.scheme);
    emit cover_accent_wanted(AccentWanted{*cover, item->album_id, prefs.scheme, is_dark(prefs.scheme),
                                          own.tint, cover_accent_.value_or(own)});
}

void Appearance::cover_changed(const std::string& album_id) {
    if (!accent_key_ || accent_key_->first != album_id) return;
    accent_key_.reset();
    update_dynamic_accent();
}

void Appearance::forget_cover_accent() {
    // Clearing the key also turns away a derivation still under way.
    accent_key_.reset();
    if (!std::exchange(cover_accent_, std::nullopt)) return;
    if (!preview_) apply_theme();
}

bool Appearance::set_cover_accent(const std::string& album_id, ColorScheme scheme,
                                  std::optional<CoverAccent> accent) {
    // If album B was requested while A's derivation ran, A's late result ends here.
    if (!accent_key_ || accent_key_->first != album_id || accent_key_->second != scheme) return false;
    // A derivation without a result is still accepted; with no accent held, the theme has nothing
    // to change.
    if (!accent && !cover_accent_) return true;
    cover_accent_ = accent;
    if (!preview_) apply_theme();
    return true;
}

}  // namespace vantor
