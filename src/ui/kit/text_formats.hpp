#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// The text formatters for views that show a bare number. Negative or missing values (-1) are
/// shown as absent.
class TextFormats : public QObject {
    Q_OBJECT
    QML_ELEMENT

  public:
    using QObject::QObject;
    Q_INVOKABLE QString duration(double seconds) const;
    Q_INVOKABLE QString remaining(double position_secs, double duration_secs) const;
    Q_INVOKABLE QString byte_size(double bytes) const;
    Q_INVOKABLE QString year_range(int first, int last) const;
};

}  // namespace vantor::ui
