/*
 * Turns pointer positions and keys into equaliser gains, and the stored settings into the texts,
 * positions and lists that a panel binds to. The free functions do the arithmetic and keep no
 * state. The model holds no gain itself: it reads the view's preferences at each call and writes
 * through them. What it does keep is the gesture: the slider being dragged, the last one pressed
 * and when, and whether the equaliser was on before that press.
 */
#include "ui/equalizer/eq_model.hpp"

#include "app/eq_presets.hpp"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace vantor::ui {

std::string eq_gain_text(float gain_db) {
    // The cut also keeps a sign off zero: -0.04 would otherwise print as "-0.0".
    if (!std::isfinite(gain_db) || std::abs(gain_db) < 0.05F) return "0.0";
    return gain_db > 0 ? fmt::format("+{:.1f}", gain_db) : fmt::format("{:.1f}", gain_db);
}

std::string eq_band_label(float hz) {
    if (!std::isfinite(hz) || hz <= 0) return "0";
    if (hz < 1000) return fmt::format("{}", std::lround(hz));
    return fmt::format("{}k", std::lround(hz / 1000));
}

float eq_pointer_gain(float y, float top, float height) {
    if (!(height > 0)) return 0;
    const float v = 1 - std::clamp((y - top) / height, 0.0F, 1.0F);
    if (!std::isfinite(v)) return 0;
    // Doubling before the rounding gives the half steps: y 40 on a 132 px track from 0 has v about
    // 0.697, so 4.73 dB, doubled 9.45, rounded 9, which is 4.5 dB.
    const float g = static_cast<float>(std::lround((v * 24 - 12) * 2)) * 0.5F;
    return std::abs(g) < 0.25F ? 0.0F : std::clamp(g, -12.0F, 12.0F);
}

std::optional<float> eq_key_gain(float gain_db, int key) {
    const float from = std::isfinite(gain_db) ? std::clamp(gain_db, -12.0F, 12.0F) : 0.0F;
    float to = 0;
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Right: to = from + 0.5F; break;
        case Qt::Key_Down:
        case Qt::Key_Left: to = from - 0.5F; break;
        case Qt::Key_PageUp: to = from + 3; break;
        case Qt::Key_PageDown: to = from - 3; break;
        case Qt::Key_Home: return -12.0F;
        case Qt::Key_End: return 12.0F;
        default: return std::nullopt;
    }
    // A gain off the steps (a preset's, a file's) lands on the nearest step in the key's direction.
    const float stepped = to > from ? std::floor(to * 2) / 2 : std::ceil(to * 2) / 2;
    // From 3.3 dB, Up makes 3.8, floored to 3.5, and Down makes 2.8, raised to 3.0. At either end
    // the clamp holds the gain.
    return std::clamp(stepped, -12.0F, 12.0F);
}

float eq_thumb_centre(float gain_db) {
    const float f = std::isfinite(gain_db)
                        ? std::clamp((std::clamp(gain_db, -12.0F, 12.0F) + 12) / 24, 0.0F, 1.0F)
                        : 0.5F;
    // At +6 dB, f is 18 / 24 = 0.75, so the centre lies 33 px down; a gain that isn't finite sits
    // at 66 px, as 0 dB does.
    return (1 - f) * eq_track_height_px;
}

void EqModel::set_view(VantorView* view) {
    if (view_ == view) return;
    if (view_) disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    if (view_) connect(&view_->preferences(), &Preferences::prefs_changed, this, [this] { emit changed(); });
    emit view_changed();
    emit changed();
}

bool EqModel::enabled() const {
    return view_ && view_->preferences().prefs().eq.enabled;
}

QString EqModel::status() const {
    if (!view_) return {};
    const EqSettings& eq = view_->preferences().prefs().eq;
    std::string summary(eq_summary(eq));
    for (char& c : summary) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return QString::fromStdString(fmt::format("{} · PRE {} dB", summary, eq_gain_text(eq.preamp_db)));
}

int EqModel::active_preset() const {
    if (!view_ || !enabled()) return -1;
    const auto preset = match_eq_preset(view_->preferences().prefs().eq);
    return preset ? static_cast<int>(*preset) : -1;
}

QStringList EqModel::preset_names() const {
    QStringList names;
    for (const EqPreset& preset : eq_presets) names.push_back(QString::fromUtf8(preset.name));
    return names;
}

QStringList EqModel::band_labels() const {
    QStringList labels;
    for (const float hz : eq_band_hz) labels.push_back(QString::fromStdString(eq_band_label(hz)));
    return labels;
}

QVariantList EqModel::gains() const {
    QVariantList gains;
    if (!view_) return gains;
    const EqSettings& eq = view_->preferences().prefs().eq;
    // With the pre-amplification first, slider n is found at index n + 1.
    gains.push_back(eq.preamp_db);
    for (const float band : eq.bands_db) gains.push_back(band);
    return gains;
}

QString EqModel::gain_text(double gain_db) const {
    return QString::fromStdString(eq_gain_text(static_cast<float>(gain_db)));
}

// Does not check `view_`: each caller has to do so first, and has to keep the slider in range.
void EqModel::set_gain(int slider, bool switch_on, float value_db) {
    if (slider < 0) return view_->preferences().set_eq_value(0, 0, switch_on, value_db);
    view_->preferences().set_eq_value(1, slider, switch_on, value_db);
}

void EqModel::press(int slider, double y, double top, double height, int clicks) {
    if (!view_ || slider < -1 || slider >= static_cast<int>(eq_band_count)) return;
    if (clicks >= 2) {
        drag_.reset();
        // Forgetting the press lets a new one right after the pair count at once, instead of being
        // taken for a second press.
        last_pressed_.reset();
        set_gain(slider, false, 0);
        // The first press of the pair may have switched the equaliser on; the pair leaves it as
        // the first press found it.
        const bool was = press_enabled_;
        view_->preferences().update_prefs([was](Prefs& prefs) { prefs.eq.enabled = was; });
        emit changed();
        return;
    }
    if (!(height > 0)) return;
    // The second press of a double press arrives as a press first; the double press that follows
    // is its whole effect.
    const int interval_ms = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Leaving here keeps `press_enabled_` as the first press stored it. With the equaliser off,
    // that press stores false and switches it on; were the second to store again, it would store
    // true and the double press would leave the equaliser on.
    if (last_pressed_ == slider && since_press_.isValid() && since_press_.elapsed() < interval_ms) return;
    last_pressed_ = slider;
    since_press_.start();
    drag_ = slider;
    // Read before `set_gain`, which may switch the equaliser on.
    press_enabled_ = view_->preferences().prefs().eq.enabled;
    set_gain(slider, true,
             eq_pointer_gain(static_cast<float>(y), static_cast<float>(top), static_cast<float>(height)));
    emit changed();
}

void EqModel::drag_to(double y, double top, double height) {
    if (!view_ || !drag_ || !(height > 0)) return;
    set_gain(*drag_, true,
             eq_pointer_gain(static_cast<float>(y), static_cast<float>(top), static_cast<float>(height)));
}

void EqModel::release() {
    // After a double press no drag is left, so its release ends here.
    if (!drag_) return;
    drag_.reset();
    emit changed();
}

bool EqModel::key(int slider, int key) {
    if (!view_ || slider < -1 || slider >= static_cast<int>(eq_band_count)) return false;
    const EqSettings& eq = view_->preferences().prefs().eq;
    const float gain = slider < 0 ? eq.preamp_db : eq.bands_db.at(static_cast<std::size_t>(slider));
    const std::optional<float> to = eq_key_gain(gain, key);
    if (!to) return false;
    set_gain(slider, true, *to);
    // True even when the gain was already at its end, so Up at +12 dB still counts as handled.
    return true;
}

}  // namespace vantor::ui
