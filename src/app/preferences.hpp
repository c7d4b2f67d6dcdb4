#pragma once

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

    Preferences(Prefs prefs, Saver& saver, QObject* parent = nullptr);

    const Prefs& prefs() const { return prefs_; }

    /// Applies `edit`, arms the save, even for a change that changes nothing, and announces the
    /// effects.
    void update_prefs(const Edit& edit);

    Q_INVOKABLE void set_scheme(int scheme);
    Q_INVOKABLE void set_dynamic_accent(bool on);
    Q_INVOKABLE void set_replay_gain_mode(int mode);
    Q_INVOKABLE void set_density(int density);
    /// Returns the new scheme.
    Q_INVOKABLE int flip_polarity();

    int density() const { return static_cast<int>(prefs_.density); }
    bool show_catno() const { return prefs_.show_catno; }

  signals:
    /// After every change; `effects` holds the `prefs_effect` bits of what it touched.
    void prefs_changed(quint64 effects);

  private:
    Prefs prefs_;
    Saver& saver_;
};

}  // namespace vantor
