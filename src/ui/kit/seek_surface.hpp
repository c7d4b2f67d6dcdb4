#pragma once

// The engine's headers are more than the meta-object compiler can parse, and it needs none of them.
#ifndef Q_MOC_RUN
#include "player/engine/commands.hpp"
#endif

#include <QColor>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace vantor::ui {

/// The peaks a seek surface draws, shared with the clock and never copied.
using SharedPeaks = std::shared_ptr<const PeaksRecord>;

/// Everything one frame of a seek surface shows.
struct SeekPaint {
    /// The pointer's fraction 0..1 while it hovers this surface.
    std::optional<float> hover;
    /// Only the overall levels are drawn; none draws the plain line.
    SharedPeaks peaks;
    QColor played_color;
    QColor rest_color;
    /// The playhead shows only when the duration is known (above 0).
    double duration_secs = 0;
    QColor hover_line_color;
    /// 0..1.
    float played = 0;
    /// The line is drawn thick with its knob even without a hover, as during a drag.
    bool emphasized = false;
};

/// Draws the surface into `bounds`: the mirrored waveform envelope in its played, preview and
/// rest parts with the playhead, or without peaks a progress line with a knob; then the hover line.
/// Nothing for bounds of 2 px or less either way.
void paint_seek_surface(QPainter& painter, const SeekPaint& paint, QRectF bounds);

/// How long before the time texts turn to their next second a step of the playhead may wait for
/// them, so that both are drawn in one frame: any time within that second, as the playhead is then
/// never more than a pixel behind.
inline constexpr double playhead_wait_secs = 1.0;

/// Where a playing track's playhead is, in device pixels, beside the pixel last drawn.
struct PlayheadStep {
    long drawn_px = 0;
    long now_px = 0;
    /// Where it will be when the position reaches the next whole second.
    long at_next_second_px = 0;
    double secs_to_next_second = 1;
};

/// Whether the repaint for `step` may wait for the next whole second: the playhead is one pixel from
/// what was drawn, reaches no further pixel before that second, and the second comes within
/// `playhead_wait_secs`. It is then never more than a pixel late, for no longer than that.
bool playhead_step_waits(const PlayheadStep& step);

/// The one item behind every seek surface: it paints `SeekPaint` and takes the pointer. A press
/// starts a drag that follows the pointer anywhere, outside the window too, until the button is
/// released or a move arrives without it; `drag_ended` then comes exactly once.
///
/// A playing track moves `played` on every tick, far more often than the playhead crosses a pixel:
/// the surface paints again only when the playhead lands on another device pixel, so that a window
/// left alone while it plays draws a frame only as often as something in it visibly moves. A step
/// that reaches no further pixel before the next whole second waits for it, where the time texts
/// change too (`playhead_step_waits`).
class SeekCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double played READ played WRITE set_played NOTIFY appearance_changed)
    /// Below 0: not hovered.
    Q_PROPERTY(double hover READ hover WRITE set_hover NOTIFY appearance_changed)
    Q_PROPERTY(double duration READ duration WRITE set_duration NOTIFY appearance_changed)
    /// A `SharedPeaks`, or nothing.
    Q_PROPERTY(QVariant peaks READ peaks WRITE set_peaks NOTIFY appearance_changed)
    Q_PROPERTY(QColor played_color READ played_color WRITE set_played_color NOTIFY appearance_changed)
    Q_PROPERTY(QColor rest_color READ rest_color WRITE set_rest_color NOTIFY appearance_changed)
    Q_PROPERTY(
        QColor hover_line_color READ hover_line_color WRITE set_hover_line_color NOTIFY appearance_changed)
    Q_PROPERTY(bool emphasized READ emphasized WRITE set_emphasized NOTIFY appearance_changed)
    Q_PROPERTY(bool dragging READ dragging NOTIFY dragging_changed)

  public:
    explicit SeekCanvas(QQuickItem* parent = nullptr);

    double played() const { return paint_.played; }
    void set_played(double played);
    double hover() const { return paint_.hover.value_or(-1.0F); }
    void set_hover(double hover);
    double duration() const { return paint_.duration_secs; }
    void set_duration(double seconds);
    QVariant peaks() const;
    void set_peaks(const QVariant& peaks);
    QColor played_color() const { return paint_.played_color; }
    void set_played_color(const QColor& colour);
    QColor rest_color() const { return paint_.rest_color; }
    void set_rest_color(const QColor& colour);
    QColor hover_line_color() const { return paint_.hover_line_color; }
    void set_hover_line_color(const QColor& colour);
    bool emphasized() const { return paint_.emphasized; }
    void set_emphasized(bool emphasized);
    bool dragging() const { return dragging_; }

    void paint(QPainter* painter) override;
    /// What to draw now, where it is drawn outside the item; the next step is measured from it.
    const SeekPaint& take_paint();
    /// Hands the surface's drawing to `repaint`, called where the item would paint again, or with
    /// none takes it back and paints.
    void draw_elsewhere(std::function<void()> repaint);
    /// The device pixel of the playhead at `played`, over the surface's width as it is now.
    long playhead_pixel(float played) const;

  signals:
    void appearance_changed();
    void dragging_changed();
    /// Fractions 0..1 of the width.
    void drag_started(double fraction);
    void dragged(double fraction);
    void drag_ended();
    /// Below 0 when the pointer left.
    void hovered(double fraction);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void hoverEnterEvent(QHoverEvent* event) override { hoverMoveEvent(event); }
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

  private:
    /// None when the item has no width yet.
    std::optional<double> fraction_at(double x) const;
    void end_drag();
    template <typename T>
    void change(T& field, T value);

    void repaint();

    SeekPaint paint_;
    /// What `played` was when a paint was last asked for.
    float asked_played_ = 0;
    /// The whole second of the position that a step of the playhead waits for, while one does.
    std::optional<double> waited_second_;
    bool dragging_ = false;
    std::function<void()> repaint_elsewhere_;
};

}  // namespace vantor::ui

Q_DECLARE_METATYPE(vantor::ui::SharedPeaks)
