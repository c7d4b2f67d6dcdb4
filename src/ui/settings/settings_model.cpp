/*
 * Turns preferences, connection state, library counts and cache sizes into the captions, colours
 * and flags of the settings page. Free functions build texts from plain values; the model's
 * getters fetch those values through the view and work out their answer on each call, so no text
 * is cached here. `set_view` ties the signals of the view's parts to the single `changed`, upon
 * which readers ask again. Without a view the getters answer from default preferences or with
 * empty values. `pick_accent` goes the other way and writes a preference.
 */
#include "ui/settings/settings_model.hpp"

#include "app/eq_presets.hpp"
#include "app/qt_text.hpp"
#include "base/system_words.hpp"
#include "ui/kit/format.hpp"
#include "ui/offline/offline_texts.hpp"
#include "ui/theme/color_scheme.hpp"

#include <QVariantMap>

#include <cmath>

namespace vantor::ui {

namespace {

// Puts a full alpha byte above the 24-bit colour: 0x3366CC becomes 0xFF3366CC.
QColor rgb_colour(Rgb rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000U));
}

}  // namespace

// The flag matters only from zero up: 3 gives "+3 dB" or "3 dB", while -6 gives "-6 dB" either
// way.
std::string gain_step_text(int db, bool signed_plus) {
    return signed_plus ? fmt::format("{:+} dB", db) : fmt::format("{} dB", db);
}

std::string settings_caption(ColorScheme scheme) {
    return fmt::format("CONFIGURATION · {} · {}", scheme_info(scheme).name,
                       is_dark(scheme) ? "DARK" : "LIGHT");
}

std::string custom_accent_description(std::optional<Rgb> accent) {
    if (!accent) return "Using the Plain theme's default accent · pick a colour to override it";
    // The mask keeps the low 24 bits and the padding keeps leading zeros, so 0x00FF7F reads
    // "#00FF7F" and not "#FF7F".
    return fmt::format("#{:06X} on Plain themes · lightness adjusted where needed to stay readable",
                       *accent & 0xFFFFFFU);
}

std::string server_status_text(const std::optional<Config>& config, bool signed_in, std::size_t albums,
                               std::size_t tracks, std::size_t playlists) {
    // Must come first, as `config` is dereferenced below. `signed_in` chooses one word only: the
    // server, the user and the counts are shown when offline as well.
    if (!config) return "NOT CONFIGURED — enter Navidrome URL and credentials below";
    return fmt::format("{} · {} ({}) · {} albums · {} tracks · {} playlists",
                       signed_in ? "CONNECTED" : "OFFLINE", config->server_url, config->username, albums,
                       tracks, playlists);
}

std::string cache_stats_text(const DirStats& stats) {
    return fmt::format("{} files · {}", stats.files, format_byte_size(stats.bytes));
}

void SettingsModel::set_view(VantorView* view) {
    if (view_ == view) return;
    if (view_) disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    if (view_) {
        // With `this` as the context object, Qt ends these connections when the model is
        // destroyed, so the lambda does not outlive what it captured.
        const auto refresh = [this] { emit changed(); };
        connect(&view_->preferences(), &Preferences::prefs_changed, this, refresh);
        connect(&view_->appearance(), &Appearance::scheme_preview_changed, this, refresh);
        connect(&view_->settings_tasks(), &SettingsTasks::changed, this, refresh);
        connect(&view_->library(), &LibraryStore::library_changed, this, refresh);
        connect(&view_->playlists(), &Playlists::summaries_changed, this, refresh);
        connect(&view_->navigator(), &Navigator::server_form_changed, this, refresh);
        connect(&view_->sync(), &Sync::server_switched, this, refresh);
        connect(&view_->sync(), &Sync::connecting_changed, this, refresh);
        connect(&view_->session(), &Session::connection_changed, this, refresh);
        connect(&view_->offline(), &Offline::plan_changed, this, refresh);
    }
    // Both are sent for a null view too, since the getters then change to their defaults.
    emit view_changed();
    emit changed();
}

const Prefs& SettingsModel::prefs() const {
    // Static, because a reference is returned and must outlast the call.
    static const Prefs defaults;
    return view_ ? view_->preferences().prefs() : defaults;
}

int SettingsModel::shown_scheme() const {
    // A negative preview means that no scheme is being tried, 0 being a valid scheme. `caption`
    // follows the preview, while `plain_scheme` goes by the saved preference.
    const int preview = scheme_preview();
    return preview >= 0 ? preview : scheme();
}

int SettingsModel::scheme_preview() const {
    return view_ ? view_->appearance().scheme_preview() : -1;
}

QString SettingsModel::caption() const {
    return qt(settings_caption(static_cast<ColorScheme>(shown_scheme())));
}

#ifdef __APPLE__
// A constant in place of an `#ifdef` in each method: both texts are compiled on every platform,
// and one is chosen.
constexpr bool on_macos = true;
#else
constexpr bool on_macos = false;
#endif

QString SettingsModel::output_description() {
    return on_macos ? QStringLiteral("CoreAudio hardware target; switches live during playback")
                    : QStringLiteral("Audio hardware target; switches live during playback");
}

QString SettingsModel::preview_description() {
    return on_macos ? QStringLiteral("Track position where ⌥-Click audition drops in")
                    : QStringLiteral("Track position where Alt-Click audition drops in");
}

QString SettingsModel::password_caption() {
    return on_macos ? QStringLiteral("PASSWORD (KEYCHAIN)") : QStringLiteral("PASSWORD (KEYRING)");
}

QString SettingsModel::menubar_label() {
    return qt(system_words::status_item);
}

QString SettingsModel::menubar_description() {
    return qt(fmt::format("Show compact track readout and play/skip controls in {}",
                          system_words::status_item_place));
}

QString SettingsModel::output_device() const {
    return qt(prefs().output_device.value_or(""));
}

QStringList SettingsModel::devices() const {
    return view_ ? view_->settings_tasks().output_devices() : QStringList();
}

QString SettingsModel::rg_preamp_text() const {
    return qt(gain_step_text(prefs().rg_preamp_db, true));
}

QString SettingsModel::rg_fallback_text() const {
    return qt(gain_step_text(prefs().rg_fallback_db, false));
}

QString SettingsModel::eq_label() const {
    return qt(fmt::format("{} · Open", eq_summary(prefs().eq)));
}

QString SettingsModel::seek_description() const {
    const unsigned step = prefs().seek_step_secs;
    // The longer jump is told as six steps, so a step of 5 reads "5s" and "30s". This is wording
    // only; no seek length is set here.
    return qt(fmt::format("← / → seek step ({}s); ⇧← / ⇧→ jumps {}s", step, step * 6));
}

QVariantList SettingsModel::schemes() const {
    QVariantList list;
    for (unsigned index = 0; index < scheme_count; ++index) {
        // The cast needs the schemes to be numbered from 0 to `scheme_count` - 1 without gaps.
        const auto scheme = static_cast<ColorScheme>(index);
        const SchemeColors& colors = scheme_colors(scheme);
        // The accent is worked out with the custom accent as an input, so the list depends on that
        // preference as well as on the schemes.
        list.push_back(QVariantMap{
            {"index", index},
            {"name", qt(scheme_info(scheme).name)},
            {"description", qt(scheme_info(scheme).description)},
            {"dark", is_dark(scheme)},
            {"background", rgb_colour(colors.background)},
            {"surface", rgb_colour(colors.panel)},
            {"text", rgb_colour(colors.text)},
            {"accent", rgb_colour(scheme_accent(scheme, prefs().custom_accent).accent)},
        });
    }
    return list;
}

bool SettingsModel::plain_scheme() const {
    return is_plain(prefs().scheme);
}

QColor SettingsModel::custom_accent() const {
    // An invalid colour stands for no custom accent, and `pick_accent` takes an invalid colour in
    // the same sense.
    return prefs().custom_accent ? rgb_colour(*prefs().custom_accent) : QColor();
}

QString SettingsModel::accent_description() const {
    return qt(custom_accent_description(prefs().custom_accent));
}

QString SettingsModel::sleeve_description() const {
    // Checked before the accent: on a classic theme this text is the same whether or not a custom
    // accent is set.
    if (!plain_scheme()) return QStringLiteral("Classic themes keep their own colours");
    return prefs().custom_accent
               ? QStringLiteral("Overridden by your custom accent")
               : QStringLiteral("Tint the global accent from the currently playing album cover");
}

// The connection in use goes on after a failed attempt, but "connected" would belie the error shown.
bool SettingsModel::signed_in() const {
    return view_ && view_->session().subsonic_client().has_value() &&
           !view_->navigator().server_connect_failed();
}

QString SettingsModel::server_status() const {
    if (!view_) return {};
    const LoadedLibrary& shown = *view_->library().library();
    return qt(server_status_text(view_->session().config(), signed_in(), shown.library.albums.size(),
                                 shown.tracks.tracks.size(), view_->playlists().summaries().size()));
}

QString SettingsModel::offline_summary() const {
    if (!view_) return {};
    const OfflinePlan& plan = view_->offline().plan();
    return qt(offline_status_text(plan.kept.size(), plan.files.size(), plan.unsent_plays));
}

QString SettingsModel::offline_size() const {
    return qt(format_byte_size(view_ ? view_->offline().plan().kept_bytes : 0));
}

bool SettingsModel::offline_stored() const {
    if (!view_) return false;
    const OfflinePlan& plan = view_->offline().plan();
    // One of the four is enough: plays not yet sent count as stored even when no file is kept.
    return !plan.kept.empty() || !plan.files.empty() || plan.kept_bytes > 0 || plan.unsent_plays > 0;
}

bool SettingsModel::offline_clearing() const {
    return view_ && view_->offline().clearing();
}

QString SettingsModel::art_stats() const {
    return view_ ? qt(cache_stats_text(view_->settings_tasks().art_stats())) : QString();
}

QString SettingsModel::wave_stats() const {
    return view_ ? qt(cache_stats_text(view_->settings_tasks().wave_stats())) : QString();
}

QString SettingsModel::stream_stats() const {
    return view_ ? qt(cache_stats_text(view_->settings_tasks().stream_stats())) : QString();
}

void SettingsModel::pick_accent(const QColor& colour) {
    if (!view_) return;
    // An invalid or fully transparent colour is passed on as -1, for no accent. A partly
    // transparent one is kept as a colour, but its alpha is dropped.
    if (!colour.isValid() || colour.alpha() == 0) return view_->preferences().set_custom_accent(-1);
    // `QColor` can hold extended RGB values outside 0 to 1, which would spill into the
    // neighbouring channels without the clamp. 0.5 becomes 127.5 and rounds to 128, so red 1,
    // green 0.5 and blue 0 pack to 0xFF8000.
    const auto channel = [](float value) {
        return static_cast<int>(std::lround(std::clamp(value, 0.0F, 1.0F) * 255));
    };
    const int rgb =
        (channel(colour.redF()) << 16) | (channel(colour.greenF()) << 8) | channel(colour.blueF());
    view_->preferences().set_custom_accent(rgb);
}

}  // namespace vantor::ui
