#pragma once

#include "app/offline.hpp"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// The line of a download run that shows, for the sidebar and the settings page. Main thread only.
class OfflineProgressModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::Offline* offline READ offline WRITE set_offline NOTIFY offline_changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    /// "Downloading offline 3/12".
    Q_PROPERTY(QString line READ line NOTIFY changed)
    /// The same with the track's title.
    Q_PROPERTY(QString detail READ detail NOTIFY changed)

  public:
    using QObject::QObject;

    Offline* offline() const { return offline_; }
    void set_offline(Offline* offline);

    bool shown() const { return offline_ && offline_->downloading(); }
    QString line() const;
    QString detail() const;

  signals:
    void offline_changed();
    void changed();

  private:
    QPointer<Offline> offline_;
};

}  // namespace vantor::ui
