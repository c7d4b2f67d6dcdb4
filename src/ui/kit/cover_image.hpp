#pragma once

#include "ui/kit/art_lru.hpp"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>

namespace vantor::ui {

/// A cover drawn from the window's decoded-cover cache. Until the decode is done, or when the file
/// can't be decoded, it draws nothing: the box behind it shows.
class CoverImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantor::ui::ArtLru* cache READ cache WRITE set_cache NOTIFY cacheChanged REQUIRED)
    Q_PROPERTY(QString source READ source WRITE set_source NOTIFY sourceChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

  public:
    explicit CoverImage(QQuickItem* parent = nullptr);

    ArtLru* cache() const { return cache_; }
    void set_cache(ArtLru* cache);
    QString source() const { return source_; }
    void set_source(const QString& source);
    bool ready() const { return !image_.isNull(); }

    /// Asks the cache again; called when the source changes and when its decode is done.
    void refresh();

    void paint(QPainter* painter) override;

  signals:
    void cacheChanged();
    void sourceChanged();
    void readyChanged();

  private:
    void show(QImage image);

    QPointer<ArtLru> cache_;
    QString source_;
    QImage image_;
};

}  // namespace vantor::ui
