/*
 * Works out the geometry of a waveform: the filled outline of a band, and the cuts that split a
 * range of the track at bar edges.
 */
#include "ui/kit/waveform.hpp"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vantor::ui {

void paint_waveform_band(QPainter& painter, std::span<const BandPoint> points, const QColor& colour) {
    if (points.size() < 2) return;
    QPainterPath path;
    path.moveTo(points.front().x, points.front().top);
    for (const BandPoint& point : points.subspan(1)) path.lineTo(point.x, point.top);
    // The bottoms run backwards so that the outline doesn't cross itself.
    for (auto point = points.rbegin(); point != points.rend(); ++point) path.lineTo(point->x, point->bottom);
    path.closeSubpath();
    painter.fillPath(path, colour);
}

std::vector<float> waveform_segment_stops(unsigned bars, float start, float end) {
    if (!std::isfinite(start) || !std::isfinite(end)) return {};
    start = std::clamp(start, 0.0F, 1.0F);
    end = std::clamp(end, 0.0F, 1.0F);
    // Also catches a reversed range, and one that clamping has collapsed.
    if (end - start <= 0.0001F) return {};
    std::vector<float> stops{start};
    const auto count = static_cast<float>(bars);
    if (bars > 0) {
        // For 4 bars and 0.25 to 0.9, k runs from 2 to 3, giving 0.25, 0.5, 0.75, 0.9.
        const auto first = static_cast<long>(std::floor(start * count)) + 1;
        const auto last = static_cast<long>(std::ceil(end * count)) - 1;
        for (long k = first; k <= last; ++k) {
            const float edge = static_cast<float>(k) / count;
            // Rounding can put an edge almost on an end; the margin avoids a sliver there.
            if (edge > start + 0.00001F && edge < end - 0.00001F) stops.push_back(edge);
        }
    }
    stops.push_back(end);
    return stops;
}

}  // namespace vantor::ui
