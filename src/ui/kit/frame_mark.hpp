#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQmlComponent;

namespace vantor::ui {

class KeyboardUse;

/// The mark of the control that has the keys, `FocusFrame`. Nearly every control carries one and
/// few ever show it, so what it follows is kept here rather than in bindings of its own, and the
/// border it draws is made the first time it shows. Main thread only.
class FrameMark : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    /// Whether the mark stands on the control with the keys: its parent's active focus until set.
    Q_PROPERTY(bool shown READ shown WRITE set_shown NOTIFY shown_changed)
    /// Whether it covers its parent, `outset` px beyond each edge; otherwise it is placed as set.
    Q_PROPERTY(bool fills READ fills WRITE set_fills NOTIFY fills_changed)
    /// Drawn in the accent's text colour, for a control filled with the accent.
    Q_PROPERTY(bool on_accent READ on_accent WRITE set_on_accent NOTIFY on_accent_changed)
    Q_PROPERTY(double outset READ outset WRITE set_outset NOTIFY outset_changed)

  public:
    explicit FrameMark(QQuickItem* parent = nullptr);

    bool shown() const { return shown_; }
    void set_shown(bool shown);
    bool fills() const { return fills_; }
    void set_fills(bool fills);
    bool on_accent() const { return on_accent_; }
    void set_on_accent(bool on_accent);
    double outset() const { return outset_; }
    void set_outset(double outset);

  signals:
    void shown_changed();
    void fills_changed();
    void on_accent_changed();
    void outset_changed();

  protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

  private:
    void follow_parent();
    void take_shown(bool shown);
    void place();
    void show_or_hide();
    QQmlComponent* border_component();

    bool shown_ = false;
    /// Set once `shown` was given, which then no longer follows the parent's focus.
    bool shown_given_ = false;
    bool fills_ = true;
    bool on_accent_ = false;
    double outset_ = 0;
    QPointer<KeyboardUse> keys_;
    QQuickItem* border_ = nullptr;
    QMetaObject::Connection parent_focus_;
    QMetaObject::Connection parent_width_;
    QMetaObject::Connection parent_height_;
};

}  // namespace vantor::ui
