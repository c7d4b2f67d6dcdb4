/*
 * Checks the numbers behind the kit's motion and waveform drawing: the spring's length and easing
 * curve, the fade built on it, the stops that cut a waveform range at its bars, and the band
 * painted between tops and bottoms.
 */
#include "ui/kit/spring.hpp"
#include "ui/kit/waveform.hpp"

#include <QImage>
#include <QPainter>

#include <gmock/gmock.h>

namespace vantor::ui {
namespace {

using testing::ElementsAre;
using testing::FloatEq;
using testing::IsEmpty;

TEST(Spring, SettlesInAboutAThirdOfASecond) {
    const double seconds = std::chrono::duration<double>(spring_duration()).count();
    EXPECT_GT(seconds, 0.32);
    EXPECT_LT(seconds, 0.34);
    EXPECT_EQ(spring_duration(), spring_duration());
}

TEST(Spring, CoversMostOfTheWayEarlyAndEndsExactly) {
    // Progress before the start is held at 0.
    EXPECT_EQ(spring_ease(-1), 0);
    EXPECT_GT(spring_ease(0.5), 0.9);
    EXPECT_EQ(spring_ease(1.0), 1);
    double highest = 0;
    for (int step = 0; step <= 1000; ++step) {
        const double eased = spring_ease(step / 1000.0);
        highest = std::max(highest, eased);
        // The fade must cap the overshoot: an eased 1.0004 would otherwise give 0.35 + 0.65 *
        // 1.0004, just above 1.
        EXPECT_LE(fade_in_opacity(0.35, eased), 1.0);
    }
    EXPECT_GT(highest, 1.0);  // the spring does overshoot
    EXPECT_LT(highest, 1.0005);
    EXPECT_DOUBLE_EQ(fade_in_opacity(0.35, 0), 0.35);
    // Halfway from 0.2 to 1: 0.2 + 0.8 * 0.5.
    EXPECT_DOUBLE_EQ(fade_in_opacity(0.2, 0.5), 0.6);
}

TEST(WaveformStops, CutAtTheBarEdgesInsideTheRange) {
    // Ten bars put an edge at each tenth; the range's own ends come first and last.
    EXPECT_THAT(waveform_segment_stops(10, 0.15F, 0.42F),
                ElementsAre(FloatEq(0.15F), FloatEq(0.2F), FloatEq(0.3F), FloatEq(0.4F), FloatEq(0.42F)));
    // A start that lies on an edge is listed once.
    EXPECT_THAT(waveform_segment_stops(10, 0.2F, 0.35F),
                ElementsAre(FloatEq(0.2F), FloatEq(0.3F), FloatEq(0.35F)));
    EXPECT_THAT(waveform_segment_stops(10, 0.5F, 0.4F), IsEmpty());
    EXPECT_THAT(waveform_segment_stops(10, 1.2F, 1.5F), IsEmpty());
    // NaN fails ordinary comparisons, so it needs an explicit answer: no stops.
    EXPECT_THAT(waveform_segment_stops(10, NAN, 0.5F), IsEmpty());
    // Without bars there are no edges, only the two ends.
    EXPECT_THAT(waveform_segment_stops(0, 0.1F, 0.5F), ElementsAre(FloatEq(0.1F), FloatEq(0.5F)));
}

TEST(WaveformBand, FillsBetweenTopsAndBottoms) {
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // A point is x, top and bottom; a single one spans no width, so nothing is painted.
    const BandPoint one[] = {{2, 2, 8}};
    paint_waveform_band(painter, one, Qt::red);
    painter.end();
    EXPECT_EQ(image.pixel(2, 5), qRgba(0, 0, 0, 0));

    painter.begin(&image);
    const BandPoint two[] = {{2, 2, 8}, {8, 4, 6}};
    paint_waveform_band(painter, two, Qt::red);
    painter.end();
    EXPECT_EQ(image.pixel(3, 5), qRgb(255, 0, 0));
    // At x = 7 the top has sunk to 2 + 2 * 5 / 6, about 3.7, so y = 2 stays clear.
    EXPECT_EQ(image.pixel(7, 2), qRgba(0, 0, 0, 0));  // above the sloping top
}

}  // namespace
}  // namespace vantor::ui
