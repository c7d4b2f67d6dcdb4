/*
 * Paints a seek bar as a waveform or a plain line, and turns the pointer into hover and drag
 * signals. Setters store into one SeekPaint and ask for a repaint, which goes either to the item
 * or to the callback that took over its drawing. A change of the played fraction is treated apart:
 * its pixel is compared with the one last asked for, and the repaint may be skipped or put off.
 * Pointer handlers leave the painted state alone and only emit fractions; the picture follows once
 * a setter is called.
 */
#include "ui/kit/seek_surface.hpp"

#include "ui/kit/waveform.hpp"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vantor::ui {
namespace {

/// The level of the overall peaks at fraction `f`, read between the two nearest buckets.
float amplitude_at(const std::vector<std::uint8_t>& levels, float f) {
    const std::size_t n = levels.size();
    if (n == 0) return 0.15F;
    if (n == 1) return static_cast<float>(levels[0]) / 255.0F;
    // With 5 levels, f = 0.3 gives g = 1.2, so the result lies a fifth of the way from level 1 to
    // level 2. The clamp keeps the index in range, and a fraction that is not finite reads the
    // first level.
    const float g = std::isfinite(f) ? std::clamp(f, 0.0F, 1.0F) * static_cast<float>(n - 1) : 0.0F;
    const auto i = static_cast<std::size_t>(std::floor(g));
    // At f = 1 the lower bucket is already the last, so its neighbour must be held back to it.
    const std::size_t j = std::min(i + 1, n - 1);
    const float a = static_cast<float>(levels[i]) / 255.0F;
    const float b = static_cast<float>(levels[j]) / 255.0F;
    return a + (g - static_cast<float>(i)) * (b - a);
}

/// A mark of `width` at `x`, kept on the surface; on a surface narrower than the mark, at its left.
double clamp_mark(double x, double left, double right) {
    return std::max(left, std::min(x, right));
}

// Needs `paint.peaks` to be set, and a finite `hover` within 0..1; paint_seek_surface sees to
// both.
void paint_waveform(QPainter& painter, const SeekPaint& paint, QRectF bounds, std::optional<float> hover) {
    const std::vector<std::uint8_t>& levels = paint.peaks->overall;
    const std::size_t n = levels.size();
    const std::size_t m = n == 0 ? 0 : n - 1;
    // Two samples per gap between buckets, up to 400: 101 levels give 200. With four gaps needed
    // at least, shorter data goes by width instead, one sample per 2 px, so 300 px give 150.
    const auto samples = m > 3
                             ? static_cast<unsigned>(std::min<std::size_t>(2 * m, 400))
                             : static_cast<unsigned>(std::clamp(std::ceil(bounds.width() / 2), 32.0, 320.0));
    // Half heights, leaving 1 px free above and below: 40 px give at most 19. Silence still shows
    // as a thin band of 0.85 either side of the centre.
    const float largest = std::max(static_cast<float>(bounds.height() - 2) / 2, 2.0F);
    const float smallest = std::min(largest, 0.85F);
    const auto cy = static_cast<float>(bounds.top() + bounds.height() / 2);
    const auto left = static_cast<float>(bounds.left());
    const auto width = static_cast<float>(bounds.width());

    const float played = paint.played;
    const bool ahead = hover && *hover > played;
    QColor preview = paint.played_color;
    preview.setAlphaF(preview.alphaF() * 0.46F);
    struct Segment {
        float start, end;
        const QColor& colour;
    };
    // Played 0.4 with the pointer at 0.6 gives 0..0.4 played, 0.4..0.6 preview and 0.6..1 rest.
    // With no hover, or one behind the playhead, the preview is empty and the rest starts at the
    // playhead. The segments refer to their colours, so `preview` must outlive them.
    const Segment segments[] = {
        {0, played, paint.played_color},
        {played, ahead ? *hover : played, preview},
        {ahead ? std::max(played, *hover) : played, 1, paint.rest_color},
    };
    std::vector<BandPoint> points;
    for (const Segment& segment : segments) {
        const std::vector<float> stops = waveform_segment_stops(samples, segment.start, segment.end);
        if (stops.size() < 2) continue;
        points.clear();
        for (const float f : stops) {
            float bulge = 1;
            // The band swells around the pointer by 14% at its centre, falling evenly to nothing
            // at 3% of the width: 0.015 away gives 1.07. The clamp below still caps a full-height
            // peak.
            if (hover && std::abs(f - *hover) < 0.03F) bulge = 1 + 0.14F * (1 - std::abs(f - *hover) / 0.03F);
            const float half = std::clamp(largest * amplitude_at(levels, f) * bulge, smallest, largest);
            points.push_back({left + width * f, cy - half, cy + half});
        }
        paint_waveform_band(painter, points, segment.colour);
    }
    if (played > 0.001F && paint.duration_secs > 0) {
        const double x =
            clamp_mark(bounds.left() + bounds.width() * played - 0.75, bounds.left(), bounds.right() - 1.5);
        painter.fillRect(QRectF(x, bounds.top() + 1, 1.5, bounds.height() - 2), paint.played_color);
    }
}

void paint_line(QPainter& painter, const SeekPaint& paint, QRectF bounds, bool hovering) {
    const bool thick = hovering || paint.emphasized;
    const double thickness = thick ? 4 : 2;
    const double cy = bounds.top() + bounds.height() / 2;
    const double y = cy - thickness / 2;
    painter.fillRect(QRectF(bounds.left(), y, bounds.width(), thickness), paint.rest_color);
    if (paint.played > 0) {
        // At least 2 px wide, so that the first moments of a track are visible.
        painter.fillRect(QRectF(bounds.left(), y, std::max(bounds.width() * paint.played, 2.0), thickness),
                         paint.played_color);
    }
    if (thick) {
        // The knob is 6 px wide, so half of that is taken off to centre it on the end of the
        // played part; the clamp keeps it whole at both ends.
        const double x =
            clamp_mark(bounds.left() + bounds.width() * paint.played - 3, bounds.left(), bounds.right() - 6);
        painter.fillRect(QRectF(x, cy - 6, 6, 12), paint.played_color);
    }
}

}  // namespace

void paint_seek_surface(QPainter& painter, const SeekPaint& paint, QRectF bounds) {
    if (bounds.width() <= 2 || bounds.height() <= 2) return;
    std::optional<float> hover;
    // A hover that is not finite counts as none; set_hover lets values above 1 through, and they
    // are brought into range here.
    if (paint.hover && std::isfinite(*paint.hover)) hover = std::clamp(*paint.hover, 0.0F, 1.0F);
    if (paint.peaks) {
        paint_waveform(painter, paint, bounds, hover);
    } else {
        paint_line(painter, paint, bounds, hover.has_value());
    }
    // Drawn last, so that it lies over the waveform or line.
    if (hover) {
        const double x =
            clamp_mark(bounds.left() + bounds.width() * *hover - 0.5, bounds.left(), bounds.right() - 1);
        painter.fillRect(QRectF(x, bounds.top() + 1, 1, bounds.height() - 2), paint.hover_line_color);
    }
}

SeekCanvas::SeekCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setCursor(Qt::PointingHandCursor);
    setAntialiasing(true);
}

// The field is set before the signal, so listeners read the new value. An equal value does
// nothing, which also stops bindings from repainting for no change.
template <typename T>
void SeekCanvas::change(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    emit appearance_changed();
    repaint();
}

// Takes the current position as the reference for later steps and ends any wait, since this paint
// will show it.
void SeekCanvas::repaint() {
    asked_played_ = paint_.played;
    waited_second_.reset();
    if (repaint_elsewhere_) return repaint_elsewhere_();
    update();
}

const SeekPaint& SeekCanvas::take_paint() {
    asked_played_ = paint_.played;
    waited_second_.reset();
    return paint_;
}

// Setting a callback does not call it; it runs at the next repaint. An empty one returns the
// drawing to the item, which must paint at once as its own picture may be old.
void SeekCanvas::draw_elsewhere(std::function<void()> repaint) {
    repaint_elsewhere_ = std::move(repaint);
    if (!repaint_elsewhere_) update();
}

// At a width of 300 and a ratio of 2, a fraction of 0.5 is pixel 300. Outside a window the ratio
// counts as 1.
long SeekCanvas::playhead_pixel(float played) const {
    const double ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
    return std::lround(static_cast<double>(played) * width() * ratio);
}

// Drawn at 100, now at 101 and still at 101 when the second comes in 0.4 s: it waits. Were the
// next second at 102, it would be drawn now.
bool playhead_step_waits(const PlayheadStep& step) {
    return std::abs(step.now_px - step.drawn_px) == 1 && step.at_next_second_px == step.now_px &&
           step.secs_to_next_second > 0 && step.secs_to_next_second <= playhead_wait_secs;
}

void SeekCanvas::set_played(double played) {
    const float next = std::isfinite(played) ? std::clamp(static_cast<float>(played), 0.0F, 1.0F) : 0.0F;
    // The signal below goes out for every real change, even where the repaint is skipped, so
    // bindings to `played` stay current.
    if (next == paint_.played) return;
    paint_.played = next;
    emit appearance_changed();
    // The start and the end are drawn apart from their neighbours (the playhead shows only past
    // the start), so reaching either paints too.
    if (next == 0.0F || next == 1.0F) return repaint();
    PlayheadStep step{.drawn_px = playhead_pixel(asked_played_), .now_px = playhead_pixel(next)};
    // The picture is already right, also when the playhead has come back to the drawn pixel, so
    // nothing is left to wait for.
    if (step.now_px == step.drawn_px) {
        waited_second_.reset();
        return;
    }
    if (const double duration = paint_.duration_secs; duration > 0 && std::isfinite(duration)) {
        // `played` is a float: a position a hair below a whole second is taken to be at it, as
        // the time texts, which read the position itself, may already show it.
        const double position = static_cast<double>(next) * duration;
        // With the 5 ms allowance, 12.997 counts as 13 and the next second is 14.
        const double next_second = std::floor(position + 0.005) + 1;
        // A step that waited is drawn once its second has come, even where the playhead would
        // reach no further pixel before the second after: else a slow playhead lags by a pixel.
        const bool waited_enough = waited_second_ && position + 0.005 >= *waited_second_;
        // Capped at the end of the track, as the last whole second may lie beyond it.
        step.at_next_second_px = playhead_pixel(static_cast<float>(std::min(next_second / duration, 1.0)));
        step.secs_to_next_second = next_second - position;
        if (!waited_enough && playhead_step_waits(step)) {
            // The first second waited for is kept, so that later ticks cannot push the repaint
            // further back.
            if (!waited_second_) waited_second_ = next_second;
            return;
        }
    }
    repaint();
}

void SeekCanvas::set_hover(double hover) {
    // A negative, infinite or NaN value clears the hover.
    change(paint_.hover,
           hover >= 0 && std::isfinite(hover) ? std::optional(static_cast<float>(hover)) : std::nullopt);
}

void SeekCanvas::set_duration(double seconds) {
    change(paint_.duration_secs, seconds);
}

QVariant SeekCanvas::peaks() const {
    return paint_.peaks ? QVariant::fromValue(paint_.peaks) : QVariant();
}

void SeekCanvas::set_peaks(const QVariant& peaks) {
    // Compared by pointer, not by content: new levels show only when they come in a new record. A
    // value of another type clears the peaks, which brings back the plain line.
    change(paint_.peaks, peaks.canConvert<SharedPeaks>() ? peaks.value<SharedPeaks>() : SharedPeaks());
}

void SeekCanvas::set_played_color(const QColor& colour) {
    change(paint_.played_color, colour);
}
void SeekCanvas::set_rest_color(const QColor& colour) {
    change(paint_.rest_color, colour);
}
void SeekCanvas::set_hover_line_color(const QColor& colour) {
    change(paint_.hover_line_color, colour);
}
void SeekCanvas::set_emphasized(bool emphasized) {
    change(paint_.emphasized, emphasized);
}

void SeekCanvas::paint(QPainter* painter) {
    // Going through take_paint resets the reference for playhead steps even when the scene asked
    // for this paint by itself.
    paint_seek_surface(*painter, take_paint(), boundingRect());
}

std::optional<double> SeekCanvas::fraction_at(double x) const {
    if (width() <= 0) return std::nullopt;
    // Clamped, so a drag past either edge reports 0 or 1.
    return std::clamp(x / width(), 0.0, 1.0);
}

void SeekCanvas::mousePressEvent(QMouseEvent* event) {
    const auto fraction = fraction_at(event->position().x());
    // An ignored press is offered to the items beneath.
    if (event->button() != Qt::LeftButton || !fraction) return event->ignore();
    event->accept();
    dragging_ = true;
    emit dragging_changed();
    emit drag_started(*fraction);
}

void SeekCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return event->ignore();
    // A move without the button means the release went elsewhere: the drag ends here.
    if (!(event->buttons() & Qt::LeftButton)) return end_drag();
    if (const auto fraction = fraction_at(event->position().x())) emit dragged(*fraction);
}

void SeekCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) end_drag();
}

// Another item may take the pointer in the middle of a drag, and then no release arrives here.
void SeekCanvas::mouseUngrabEvent() {
    end_drag();
}

void SeekCanvas::hoverMoveEvent(QHoverEvent* event) {
    // Catches a release that was missed, once the pointer hovers again with the button up.
    if (dragging_ && !(event->buttons() & Qt::LeftButton)) end_drag();
    const double x = event->position().x();
    const double y = event->position().y();
    const bool inside = x >= 0 && x <= width() && y >= 0 && y <= height();
    if (const auto fraction = fraction_at(x)) emit hovered(inside ? *fraction : -1.0);
}

void SeekCanvas::hoverLeaveEvent(QHoverEvent*) {
    emit hovered(-1.0);
}

void SeekCanvas::end_drag() {
    if (!dragging_) return;
    // Cleared before the signals, so a release followed by the loss of the grab, or a listener
    // that leads back here, ends the drag only once.
    dragging_ = false;
    emit dragging_changed();
    emit drag_ended();
}

}  // namespace vantor::ui
