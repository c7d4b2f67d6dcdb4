/*
 * Warms the font cache ahead of the first frame, in small steps chained by zero-delay timers.
 * prepare_texts_of collects the distinct fonts under an item and starts the chain if none is
 * running; prepare does one step for one font and then schedules its successor. The font list only
 * grows, so an index held by a waiting timer stays valid, and a font added while the chain runs is
 * reached by it without a second chain.
 */
#include "ui/kit/prepared_fonts.hpp"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QSGRendererInterface>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>

#include <algorithm>

namespace vantor::ui {

namespace {

QString common_letters() {
    QString letters;
    for (char16_t c = u' '; c <= u'~'; ++c) letters.append(QChar(c));
    letters.append(QChar(u'\u2026'));
    return letters;
}

// Matches by class name, subclasses included, and walks the whole tree whether items are visible
// or not. The linear search keeps each font once, so calling again for the same tree adds nothing.
void gather_fonts(const QQuickItem& item, std::vector<QFont>& fonts) {
    if (item.inherits("QQuickText")) {
        const QFont font = item.property("font").value<QFont>();
        if (std::ranges::find(fonts, font) == fonts.end()) fonts.push_back(font);
    }
    for (const QQuickItem* child : item.childItems()) gather_fonts(*child, fonts);
}

}  // namespace

PreparedFonts::PreparedFonts(QObject* parent) : QObject(parent) {}

void PreparedFonts::prepare_texts_of(QQuickItem* root) {
    if (root == nullptr) return;
    const std::size_t known = fonts_.size();
    gather_fonts(*root, fonts_);
    const QQuickWindow* window = root->window();
    draw_ = window != nullptr && window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    // `known` is the index of the first new font. The timer has `this` as its context, so a
    // waiting step is dropped if the object is destroyed.
    if (fonts_.size() > known && !preparing_) {
        preparing_ = true;
        QTimer::singleShot(0, this, [this, known] { prepare(known, 0); });
    }
}

void PreparedFonts::prepare(std::size_t index, int step) {
    // A text's glyphs fall between pixels, and the engine keeps an image for each quarter.
    constexpr int quarters = 4;
    const QFont& font = fonts_[index];
    const QString letters = common_letters();
    if (step == 0) {
        // Measures every letter, as the texts are laid out.
        QTextLayout layout(letters, font);
        QTextOption option = layout.textOption();
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
    } else {
        // The window's own pixel format, so that the glyphs are cached in the form its frames use.
        QImage canvas(32, 32, QImage::Format_RGB32);
        QPainter painter(&canvas);
        const QRawFont raw = QRawFont::fromFont(font);
        const QList<quint32> glyphs = raw.glyphIndexesForString(letters);
        // Steps 1 to 4 give x offsets of 0, 0.25, 0.5 and 0.75. The letters all land on one spot,
        // as the picture is thrown away and only the cached glyphs matter.
        const QList<QPointF> positions(glyphs.size(), QPointF((step - 1) * 0.25, 16));
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    // A font takes five turns when drawing and one when not. The list's size is read afresh here,
    // which is how fonts added meanwhile get their turn.
    if (draw_ && step < quarters)
        QTimer::singleShot(0, this, [this, index, step] { prepare(index, step + 1); });
    else if (index + 1 < fonts_.size())
        QTimer::singleShot(0, this, [this, index] { prepare(index + 1, 0); });
    else
        preparing_ = false;
}

}  // namespace vantor::ui
