#pragma once

#include "app/vantor_view.hpp"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

namespace vantor::ui {

/// A slider's track: 132 px high, 0 dB 66 px from its top.
inline constexpr float eq_track_height_px = 132;

/// "0.0" below 0.05 dB or when not finite, else "+3.5" or "-3.0".
std::string eq_gain_text(float gain_db);

/// "31", "63", "125" … "1k" … "16k": whole hertz below 1 kHz, whole kilohertz from there on.
std::string eq_band_label(float hz);

/// The gain under a pointer at `y` over a track from `top`, `height` high, in 0.5 dB steps; the
/// top is +12 dB, the bottom -12 dB, and what rounds to within 0.25 dB of 0 is 0.
float eq_pointer_gain(float y, float top, float height);

/// The gain a key gives a slider at `gain_db`, on the pointer's 0.5 dB steps: Up and Right raise it
/// one step, Down and Left lower it one, Page Up and Page Down move it 3 dB, Home and End take it
/// to -12 and +12 dB, as a slider's lowest and highest; none for any other key.
std::optional<float> eq_key_gain(float gain_db, int key);

/// Where the thumb's centre lies below the track's top for a gain: 0 at +12 dB, 132 at -12 dB.
float eq_thumb_centre(float gain_db);

/// The equaliser's panel: the settings as properties, and the presses and drags of its sliders as
/// the preferences' setters. A slider is the pre-amplification (-1) or a band (0..9).
/// Main thread only; nothing until it has a root.
class EqModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::VantorView* view READ view WRITE set_view NOTIFY view_changed REQUIRED)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    /// The preset the settings equal while the equaliser is on, else -1.
    Q_PROPERTY(int active_preset READ active_preset NOTIFY changed)
    Q_PROPERTY(QStringList preset_names READ preset_names CONSTANT)
    Q_PROPERTY(QStringList band_labels READ band_labels CONSTANT)
    /// The pre-amplification first, then the ten bands.
    Q_PROPERTY(QVariantList gains READ gains NOTIFY changed)
    /// The slider being dragged, or -2.
    Q_PROPERTY(int dragging READ dragging NOTIFY changed)

  public:
    using QObject::QObject;

    VantorView* view() const { return view_; }
    void set_view(VantorView* view);

    bool enabled() const;
    QString status() const;
    int active_preset() const;
    QStringList preset_names() const;
    QStringList band_labels() const;
    QVariantList gains() const;
    int dragging() const { return drag_.value_or(-2); }

    Q_INVOKABLE QString gain_text(double gain_db) const;
    Q_INVOKABLE double thumb_centre(double gain_db) const {
        return eq_thumb_centre(static_cast<float>(gain_db));
    }

    /// A press on a slider's track at `y`, over a track from `top`, `height` high; `clicks` 2 or
    /// more is a double press, which zeroes the slider and leaves the switch as the first press
    /// found it.
    Q_INVOKABLE void press(int slider, double y, double top, double height, int clicks);
    /// The pointer moved with the button held.
    Q_INVOKABLE void drag_to(double y, double top, double height);
    Q_INVOKABLE void release();
    /// A key on a slider that has the keys: moves its gain as a drag does, switching a bypassed
    /// equaliser on; false for a key that isn't a slider's, which then goes on.
    Q_INVOKABLE bool key(int slider, int key);

  signals:
    void view_changed();
    void changed();

  private:
    void set_gain(int slider, bool switch_on, float value_db);

    QPointer<VantorView> view_;
    std::optional<int> drag_;
    bool press_enabled_ = false;
    /// The last single press, so that the second press of a double one is told apart from it.
    std::optional<int> last_pressed_;
    QElapsedTimer since_press_;
};

}  // namespace vantor::ui
