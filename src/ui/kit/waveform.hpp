#pragma once

#include <span>
#include <vector>

class QPainter;
class QColor;

namespace vantor::ui {

/// One column of a waveform band, in window pixels.
struct BandPoint {
    float x = 0;
    float top = 0;
    float bottom = 0;
};

/// Fills the band between the tops and the bottoms as one closed shape. Fewer than two points
/// paint nothing.
void paint_waveform_band(QPainter& painter, std::span<const BandPoint> points, const QColor& colour);

/// Where the range `start`..`end` (fractions of the track) must be cut so that every piece lies
/// inside one of `bars` bars: `start`, the bar edges strictly inside, `end`. Empty for a range of
/// no length or a number that is not finite.
std::vector<float> waveform_segment_stops(unsigned bars, float start, float end);

}  // namespace vantor::ui
