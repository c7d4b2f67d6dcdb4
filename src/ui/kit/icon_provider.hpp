#pragma once

#include <QQuickImageProvider>

namespace vantor::ui {

/// Draws the built-in icons in a colour, so that every glyph is tinted by the theme:
/// "image://icon/<number>/<rrggbb>". The drawing fills the requested size; without one, 24 px.
/// Safe from the image loader's threads.
class IconProvider : public QQuickImageProvider {
  public:
    static constexpr const char* id = "icon";

    IconProvider();
    QImage requestImage(const QString& path, QSize* size, const QSize& requested_size) override;
};

/// The icon's document with "currentColor" replaced by `colour`; empty for an unknown icon.
QByteArray tinted_icon_document(unsigned icon, const QColor& colour);

}  // namespace vantor::ui
