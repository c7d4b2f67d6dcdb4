#pragma once

#include "ui/kit/art_lru.hpp"

#include <QImage>
#include <QPointer>
#include <QQuickItem>

namespace vantor::ui {

/// A cover drawn from the window's decoded-cover cache, decoded at the size it is drawn. Until the
/// decode is done, or when the file can't be decoded, it draws nothing: the box behind it shows. A
/// resize that needs another decode keeps the cover drawn until that one is done. The decode is
/// drawn as the scene's texture of it, stretched over the item, so that no picture of the item's
/// own is painted and held beside it.
class CoverImage : public QQuickItem {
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

  protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

  signals:
    void cacheChanged();
    void sourceChanged();
    void readyChanged();

  private:
    void show(QImage image);
    /// The item's size in device pixels.
    QSize drawn_size() const;
    /// Asks again when the size the cover is decoded at is no longer the one asked for.
    void resized();

    QPointer<ArtLru> cache_;
    QString source_;
    QImage image_;
    QString shown_source_;        ///< what `image_` is a decode of
    QSize asked_size_;            ///< the decode size last asked for
    bool image_changed_ = false;  ///< since the texture was last made
};

}  // namespace vantor::ui
