#pragma once

#include "app/notices.hpp"

#include <QClipboard>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// The open animation of panels, for QML: `NumberAnimation { duration: spring.duration_ms;
/// easing: spring.easing }`.
class Spring : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int duration_ms READ duration_ms CONSTANT)
    Q_PROPERTY(QEasingCurve easing READ easing CONSTANT)

  public:
    using QObject::QObject;
    int duration_ms() const;
    QEasingCurve easing() const;
};

/// Puts a text on the system clipboard, as plain text, and says so in the toast of the `notices`
/// that the window gives it.
class Clipboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(vantor::Notices* notices READ notices WRITE set_notices NOTIFY notices_changed)

  public:
    using QObject::QObject;
    Notices* notices() const { return notices_; }
    void set_notices(Notices* notices);
    /// A right click on a text: "Copied “{}”" with the text.
    Q_INVOKABLE void copy(const QString& text) const;

  signals:
    void notices_changed();

  private:
    QPointer<Notices> notices_;
};

}  // namespace vantor::ui
