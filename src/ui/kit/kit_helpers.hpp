#pragma once

#include <QClipboard>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QObject>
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

/// Puts a text on the system clipboard, as plain text.
class Clipboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;
    Q_INVOKABLE void copy(const QString& text) const { QGuiApplication::clipboard()->setText(text); }
};

}  // namespace vantor::ui
