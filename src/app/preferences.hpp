#pragma once

#include "app/notices.hpp"
#include "app/prefs.hpp"
#include "app/saver.hpp"

#include <QObject>

#include <functional>

namespace vantor {

/// The live preferences. Every change goes through `update_prefs`, which arms the save and tells
/// the later controllers what the change touches; they apply it to the engine, the menu bar and
/// the theme. Main thread only.
class Preferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(int density READ density NOTIFY prefs_changed)
    Q_PROPERTY(bool show_catno READ show_catno NOTIFY prefs_changed)

  public:
    using Edit = std::function<void(Prefs&)>;

    Preferences(Prefs prefs, Saver& saver, Notices& notices, QObject* parent = nullptr);

    const Prefs& prefs() const { return prefs_; }

    /// Applies `edit`, arms the save, even for a change that changes nothing, and announces the
    /// effects.
    void update_prefs(const Edit& edit);

    /// Saves at once in the background, for a change the player made itself.
    void persist_prefs();
    /// Writes prefs.json on this thread before returning; a failure is logged.
    void write_prefs_now();

    /// The mini player moved: kept in memory until the next write, and nothing is announced.
    void set_mini_place(MiniPlace place) { prefs_.mini_place = std::move(place); }

    /// The engine fell back to another device than the one chosen: follow it without telling the
    /// engine again, and save at once.
    void adopt_output_device(std::optional<std::string> device);

    Q_INVOKABLE void set_scheme(int scheme);
    Q_INVOKABLE void set_dynamic_accent(bool on);
    Q_INVOKABLE void set_replay_gain_mode(int mode);
    Q_INVOKABLE void set_density(int density);
    /// Returns the new scheme.
    Q_INVOKABLE int flip_polarity();

    /// The output device by name; empty is the system's default. Says which in a toast, also when
    /// it was already the one in use.
    Q_INVOKABLE void set_output_device(const QString& name);
    /// A step of 1 dB (`steps` -1 or +1) of the ReplayGain pre-amplification, or 0 to reset it.
    Q_INVOKABLE void step_rg_preamp(int steps);
    /// The same for the attenuation of tracks without ReplayGain values.
    Q_INVOKABLE void step_rg_fallback(int steps);
    Q_INVOKABLE void set_queue_end(int mode);
    Q_INVOKABLE void set_seek_step(int seconds);
    Q_INVOKABLE void set_preview_start(int percent);
    Q_INVOKABLE void set_startup_page(int page);
    Q_INVOKABLE void set_default_view_mode(int mode);
    Q_INVOKABLE void toggle_prefetch();
    Q_INVOKABLE void toggle_catno();
    Q_INVOKABLE void toggle_dynamic_accent();
    Q_INVOKABLE void toggle_scrobble();
    Q_INVOKABLE void toggle_menubar();
    /// 0xRRGGBB, or below 0 for none; nothing happens when it is the accent already chosen.
    Q_INVOKABLE void set_custom_accent(int rgb);
    /// Every preference back to its default, with a toast.
    Q_INVOKABLE void reset_defaults();

    /// One gain of the equaliser: the pre-amplification (kind 0) or band `index` (kind 1). With
    /// `switch_on`, a value of 0.05 dB or more turns the equaliser on; nothing turns it off.
    Q_INVOKABLE void set_eq_value(int kind, int index, bool switch_on, float value_db);
    Q_INVOKABLE void toggle_eq();
    /// Every gain to 0, on or off as it was.
    Q_INVOKABLE void reset_eq_flat();
    /// Also turns the equaliser on.
    Q_INVOKABLE void apply_eq_preset(int index);

    int density() const { return static_cast<int>(prefs_.density); }
    bool show_catno() const { return prefs_.show_catno; }

  signals:
    /// After every change; `effects` holds the `prefs_effect` bits of what it touched.
    void prefs_changed(quint64 effects);

  private:
    Prefs prefs_;
    Saver& saver_;
    Notices& notices_;
};

/// `value` moved by `steps` and held to `low`..`high`; `steps` of 0 resets it to 0.
std::int8_t stepped_db(std::int8_t value, int steps, int low, int high);

/// A gain as the equaliser stores it: within -12..+12 dB, and 0 where it was not finite.
float normalised_eq_db(float value_db);

}  // namespace vantor
