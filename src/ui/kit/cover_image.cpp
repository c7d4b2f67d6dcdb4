#include "ui/kit/cover_image.hpp"

#include <QPainter>

namespace vantor::ui {

CoverImage::CoverImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void CoverImage::set_cache(ArtLru* cache) {
    if (cache_ == cache) return;
    cache_ = cache;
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
    if (cache_ == nullptr || source_.isEmpty()) return show({});
    const auto decode = cache_->load(source_, this);
    show(decode->done ? decode->image : QImage{});
}

void CoverImage::show(QImage image) {
    const bool was_ready = ready();
    image_ = std::move(image);
    update();
    if (ready() != was_ready) emit readyChanged();
}

void CoverImage::paint(QPainter* painter) {
    if (image_.isNull()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), height()), image_);
}

}  // namespace vantor::ui
