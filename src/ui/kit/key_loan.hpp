#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// How an overlay borrows the keys: `take` gives them to the overlay's `holder` unless one of its
/// own controls already has them, and `give_back` returns them, once the closing event is over, to
/// the control that had them when it opened. Where that control is gone, hidden or disabled, or
/// something outside the overlay has taken the keys since, they stay where they are.
/// Main thread only.
class KeyLoan : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* holder READ holder WRITE set_holder NOTIFY holder_changed)

  public:
    explicit KeyLoan(QObject* parent = nullptr);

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

    QPointer<QQuickItem> holder_;
    QPointer<QQuickWindow> window_;
    /// The last control outside the holder that had the keys, and the one they go back to.
    QPointer<QQuickItem> outside_;
    QPointer<QQuickItem> lender_;
    QMetaObject::Connection focus_moved_;
};

}  // namespace vantor::ui
