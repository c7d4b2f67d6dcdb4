#pragma once

#include "ui/kit/seek_surface.hpp"

#include <QColor>
#include <QPointer>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QPainter;
class QQuickWindow;

namespace vantor::ui {

class PaneWindow;

/// A text that a `LivePane` draws in place of its `target` label. The label shows it itself while
/// the pane is not drawing, and nothing while it is, so it takes its accessible name (and whatever
/// else reads its text) from elsewhere; its font, colour, alignment and place stay the label's.
class LiveText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE set_target NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE set_text NOTIFY changed)

  public:
    QQuickItem* target() const { return target_; }
    void set_target(QQuickItem* target);
    const QString& text() const { return text_; }
    void set_text(const QString& text);

    /// Whether the label shows the text (false while a pane draws it).
    void show_in_label(bool shown);
    /// Draws the text at its label's place, `origin` being where the painter's origin lies in the
    /// window.
    void draw(QPainter& painter, QPointF origin) const;

  signals:
    void changed();

  private:
    void give_label_its_text() const;

    QPointer<QQuickItem> target_;
    QString text_;
    bool in_label_ = true;
};

/// Where OpenGL runs on the processor, every frame of a window is drawn and sent whole, so a playing
/// track's moving seek line and turning times cost a whole window twice a second. A live pane
/// draws them in a small window of its own laid over its own place in the window: a step then
/// draws only that. It covers exactly its own geometry, filled with `color`, and draws the
/// `canvas` and each `LiveText` at their places; the pointer passes through it to the items under
/// it, which keep their input, their focus and their accessible names.
///
/// It draws only where that pays and where it is known to work: the window draws with OpenGL on
/// the processor on X11. And only while the window would draw its place just as the pane does
/// (`hidden_in_window`), and while it stays where the window's last frame had it. Else its items
/// draw in the window as ever.
class LivePane : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE set_color NOTIFY color_changed)
    Q_PROPERTY(SeekCanvas* canvas READ canvas WRITE set_canvas NOTIFY canvas_changed)
    Q_PROPERTY(QQmlListProperty<vantor::ui::LiveText> texts READ texts)
    Q_PROPERTY(bool drawing READ drawing NOTIFY drawing_changed)
    Q_CLASSINFO("DefaultProperty", "texts")

  public:
    explicit LivePane(QQuickItem* parent = nullptr);
    ~LivePane() override;

    QColor color() const { return color_; }
    void set_color(const QColor& colour);
    SeekCanvas* canvas() const { return canvas_; }
    void set_canvas(SeekCanvas* canvas);
    QQmlListProperty<LiveText> texts();
    /// Whether the pane's own window draws its items now.
    bool drawing() const;

    /// Where the pane lies in the window, in whole pixels that hold all of it.
    QRect place_in_window() const;
    /// Draws what the pane shows in `place` of the window, the place's top left at the origin.
    void draw(QPainter& painter, QRect place);
    /// Whether the window draws its place otherwise than the pane would: something else is drawn
    /// over it (a popup, a dialog), a clip around it cuts it, it is seen through, scaled or turned,
    /// or a control within it has the keys, whose mark the pane does not draw.
    bool hidden_in_window() const;
    /// Whether OpenGL in `window` was found to run on the processor.
    static bool drawn_by_processor(const QQuickWindow* window);

  signals:
    void color_changed();
    void canvas_changed();
    void drawing_changed();

  protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;

  private:
    void follow_window(QQuickWindow* window);
    /// Shows, places or hides the pane's window after the window drew a frame.
    void settle();
    void repaint();
    void show_items_in_window(bool shown);

    static void append_text(QQmlListProperty<LiveText>* list, LiveText* text);
    static qsizetype count_texts(QQmlListProperty<LiveText>* list);
    static LiveText* text_at(QQmlListProperty<LiveText>* list, qsizetype index);
    static void clear_texts(QQmlListProperty<LiveText>* list);

    QColor color_;
    QPointer<SeekCanvas> canvas_;
    std::vector<LiveText*> texts_;
    QPointer<QQuickWindow> followed_;
    /// A child of the window, which deletes it with itself.
    QPointer<PaneWindow> window_;
    /// Where the pane's window was put, and where the pane was after the window's last frame.
    QRect place_;
    QPointF at_;
    /// To the window's frames, while the pane may draw there.
    QMetaObject::Connection frames_;
};

}  // namespace vantor::ui
