/*
 * Reads an icon number and a colour from the request path, writes the colour into the icon's SVG
 * text and renders that onto a transparent image. A path without a number, a bad colour or an
 * unknown icon yields the blank image at the wanted size, not a null one.
 */
#include "ui/kit/icon_provider.hpp"

#include "ui/kit/icons.hpp"

#include <QColor>
#include <QPainter>
#include <QSvgRenderer>

namespace vantor::ui {

IconProvider::IconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QByteArray tinted_icon_document(unsigned icon, const QColor& colour) {
    const std::string_view document = icon_document(icon);
    if (document.empty()) return {};
    QByteArray bytes(document.data(), static_cast<qsizetype>(document.size()));
    // QtSvg paints "currentColor" black, so the colour is written into the document itself.
    return bytes.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
}

QImage IconProvider::requestImage(const QString& path, QSize* size, const QSize& requested_size) {
    const QStringList parts = path.split(u'/');
    bool is_number = false;
    const unsigned icon = parts.value(0).toUInt(&is_number);
    // value() gives an empty string for a missing part, so a path without a colour yields "#",
    // which is no valid colour.
    const QColor colour = QColor::fromString(u'#' + parts.value(1));
    // Each side falls back by itself: 48 × 0 becomes 48 × 24.
    const QSize wanted(requested_size.width() > 0 ? requested_size.width() : 24,
                       requested_size.height() > 0 ? requested_size.height() : 24);
    if (size != nullptr) *size = wanted;

    QImage image(wanted, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the blank result below returns them as filled
    // here.
    image.fill(Qt::transparent);
    const QByteArray document =
        is_number && colour.isValid() ? tinted_icon_document(icon, colour) : QByteArray{};
    if (document.isEmpty()) return image;
    QSvgRenderer renderer(document);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(wanted)));
    return image;
}

}  // namespace vantor::ui
