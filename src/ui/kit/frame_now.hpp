#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vantor::ui {

/// Asks the window it is in for a frame at once. The window draws what changed once a short wait
/// after its first change ends, and that wait may have begun long before the change that matters
/// (with a keystroke's first change, when its results are ready only some milliseconds later): the
/// change would sit out the rest of it. Draws nothing itself. Main thread only.
class FrameNow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

  public:
    explicit FrameNow(QQuickItem* parent = nullptr);

    /// The frame comes after what was already sent to the window (a cover that arrived meanwhile),
    /// and the wait's own frame that follows then finds nothing left to draw.
    Q_INVOKABLE void request();
};

}  // namespace vantor::ui
