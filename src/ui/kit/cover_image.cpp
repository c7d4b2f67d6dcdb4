#include "ui/kit/cover_image.hpp"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QtMath>

namespace vantor::ui {

CoverImage::CoverImage(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
}

void CoverImage::set_cache(ArtLru* cache) {
    if (cache_ == cache) return;
    if (cache_ != nullptr) disconnect(cache_, nullptr, this, nullptr);
    cache_ = cache;
    if (cache_ != nullptr) {
        connect(cache_, &ArtLru::forgotten, this, [this](const QString& path) {
            if (path == source_) refresh();
        });
    }
    emit cacheChanged();
    refresh();
}

void CoverImage::set_source(const QString& source) {
    if (source_ == source) return;
    source_ = source;
    emit sourceChanged();
    refresh();
}

void CoverImage::refresh() {
    asked_size_ = {};
    if (cache_ == nullptr || source_.isEmpty()) return show({});
    const QSize drawn = drawn_size();
    // Not laid out yet: the first size it is given asks.
    if (drawn.isEmpty()) {
        if (shown_source_ != source_) show({});
        return;
    }
    asked_size_ = ArtLru::decode_size(drawn);
    const auto decode = cache_->load(source_, drawn, this);
    if (decode->done) {
        show(decode->image);
    } else if (shown_source_ != source_) {
        show({});
    }
}

void CoverImage::show(QImage image) {
    const bool was_ready = ready();
    const bool blank_again = image.isNull() && image_.isNull();
    image_ = std::move(image);
    image_changed_ = true;
    shown_source_ = image_.isNull() ? QString() : source_;
    // Nothing drawn before and nothing now: no frame is asked for, so that a cover on its way
    // costs the window no frame of its own before its image comes.
    if (!blank_again) update();
    if (ready() != was_ready) emit readyChanged();
}

QSize CoverImage::drawn_size() const {
    const qreal ratio =
        window() != nullptr ? window()->effectiveDevicePixelRatio() : qApp->devicePixelRatio();
    return {qCeil(width() * ratio), qCeil(height() * ratio)};
}

void CoverImage::resized() {
    if (cache_ == nullptr || source_.isEmpty()) return;
    const QSize drawn = drawn_size();
    if (!drawn.isEmpty() && ArtLru::decode_size(drawn) != asked_size_) refresh();
}

void CoverImage::geometryChange(const QRectF& now, const QRectF& before) {
    QQuickItem::geometryChange(now, before);
    if (now.size() != before.size()) {
        update();
        resized();
    }
}

void CoverImage::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) resized();
}

// On the render thread, with the main thread waiting.
QSGNode* CoverImage::updatePaintNode(QSGNode* old, UpdatePaintNodeData* /*data*/) {
    auto* node = static_cast<QSGImageNode*>(old);
    if (image_.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (node == nullptr) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        image_changed_ = true;
    }
    if (image_changed_) {
        // The texture shares the decode's pixels until they are uploaded; the node frees the one before.
        QSGTexture* texture = window()->createTextureFromImage(image_);
        node->setTexture(texture);
        node->setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
        image_changed_ = false;
    }
    node->setRect(boundingRect());
    return node;
}

}  // namespace vantor::ui
