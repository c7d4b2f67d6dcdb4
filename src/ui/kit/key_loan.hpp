#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// How an overlay borrows the keys: `take` gives them to the overlay's `holder` unless one of its
/// own controls already has them, and `give_back` returns them, once the closing event is over, to
/// the control that had them when it opened. Where that control is gone, hidden or disabled, or
/// something outside the overlay has taken the keys since, they stay where they are. Taken from
/// another overlay that lent them, as a menu whose entry opens a dialog, they go back where that
/// one's go: to the control that opened the menu. Main thread only.
class KeyLoan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* holder READ holder WRITE set_holder NOTIFY holder_changed)

  public:
    explicit KeyLoan(QObject* parent = nullptr);
    ~KeyLoan() override;
    KeyLoan(const KeyLoan&) = delete;
    KeyLoan& operator=(const KeyLoan&) = delete;

    QQuickItem* holder() const { return holder_; }
    void set_holder(QQuickItem* holder);

    Q_INVOKABLE void take();
    Q_INVOKABLE void give_back();

    /// Whether the item with the keys is no control at all: none, the window's own item, a hidden
    /// one, or an item that Tab never reaches and that takes no text, as the window's root is.
    static bool nowhere(const QQuickItem* focused);

  signals:
    void holder_changed();

  private:
    void follow_window();
    bool holds(const QQuickItem* item) const;
    /// Whether the keys on `item` are lent when the overlay takes them: it is outside the overlay.
    bool lends(const QQuickItem* item) const;

    QPointer<QQuickItem> holder_;
    QPointer<QQuickWindow> window_;
    /// The last control outside the holder that had the keys, and the one they go back to.
    QPointer<QQuickItem> outside_;
    QPointer<QQuickItem> lender_;
    /// Where the keys went back to when the overlay last closed, for a loan taken from inside it.
    QPointer<QQuickItem> returned_to_;
    QMetaObject::Connection focus_moved_;
};

}  // namespace vantor::ui
