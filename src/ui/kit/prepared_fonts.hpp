#pragma once

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <vector>

class QQuickItem;

namespace vantor::ui {

/// Fonts whose engines have loaded their faces and measured and drawn the letters of most names
/// (printable ASCII and the ellipsis), so that the first frame to show texts in them lays them
/// out and draws them as fast as a later one. Holding the fonts keeps their engines, and the
/// glyphs they cache, in the font cache. Main thread only.
class PreparedFonts : public QObject {
    Q_OBJECT
    QML_ELEMENT

  public:
    explicit PreparedFonts(QObject* parent = nullptr);

    /// Prepares the fonts of the texts under `root`, which may be hidden, a step a turn of the
    /// event loop so that no input waits long for them: lays their letters out and, where the
    /// window's renderer draws on this thread, draws them at each quarter-pixel offset a text may
    /// place them at, an offset a step. Other renderers draw their glyphs elsewhere, where these
    /// would only take memory.
    Q_INVOKABLE void prepare_texts_of(QQuickItem* root);

  private:
    /// Step 0 lays the font's letters out, each later one draws them at the next offset.
    void prepare(std::size_t index, int step);

    std::vector<QFont> fonts_;
    bool draw_ = false;
    bool preparing_ = false;
};

}  // namespace vantor::ui
