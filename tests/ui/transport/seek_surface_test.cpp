#include "ui/kit/seek_surface.hpp"

#include "support/ui/qml_view.hpp"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>

#include <gmock/gmock.h>

#include <vector>

// The painter behind every seek surface, drawn into an image and read back pixel by pixel, and
// the item that paints it, in a window whose frames are counted.

namespace vantor::ui {
namespace {

const QColor played_colour{200, 0, 0};
const QColor rest_colour{0, 0, 200};
const QColor hover_colour{0, 160, 0};

QImage draw(const SeekPaint& paint, QSize size = {200, 28}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint_seek_surface(painter, paint, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

SeekPaint line(float played) {
    return SeekPaint{.played_color = played_colour,
                     .rest_color = rest_colour,
                     .duration_secs = 100,
                     .hover_line_color = hover_colour,
                     .played = played};
}

SeekPaint waveform(std::vector<std::uint8_t> levels, float played) {
    SeekPaint paint = line(played);
    paint.peaks = std::make_shared<PeaksRecord>(PeaksRecord{.overall = std::move(levels)});
    return paint;
}

/// The rows of column `x` in that colour.
int rows_of(const QImage& image, int x, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) count += image.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

TEST(SeekSurface, ASurfaceTooSmallToSeeDrawsNothing) {
    for (const QSize size : {QSize(2, 28), QSize(200, 2)}) {
        const QImage image = draw(line(0.5F), size);
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) ASSERT_EQ(image.pixelColor(x, y), Qt::white);
        }
    }
}

TEST(SeekSurface, TheLineShowsWhatPlayedAndThickensWithAKnobOnlyWhenTouched) {
    const QImage plain = draw(line(0.5F));
    EXPECT_EQ(rows_of(plain, 50, played_colour), 2);
    EXPECT_EQ(rows_of(plain, 150, rest_colour), 2);
    EXPECT_EQ(rows_of(plain, 99, played_colour), 2) << "no knob at rest";

    SeekPaint dragged = line(0.5F);
    dragged.emphasized = true;
    const QImage thick = draw(dragged);
    EXPECT_EQ(rows_of(thick, 50, played_colour), 4);
    EXPECT_EQ(rows_of(thick, 100, played_colour), 12) << "the knob at the playhead";

    // Once anything has played, at least 2 px show it; the knob stays on the surface at the end.
    EXPECT_EQ(rows_of(draw(line(0.0001F)), 1, played_colour), 2);
    dragged.played = 1;
    EXPECT_EQ(rows_of(draw(dragged), 199, played_colour), 12);
    EXPECT_EQ(rows_of(draw(line(0)), 0, played_colour), 0);
}

TEST(SeekSurface, TheHoverLineSitsAtThePointerInBothModes) {
    for (SeekPaint paint : {line(0.2F), waveform(std::vector<std::uint8_t>(160, 128), 0.2F)}) {
        paint.hover = 0.75F;
        const QImage image = draw(paint);
        EXPECT_EQ(std::max(rows_of(image, 149, hover_colour), rows_of(image, 150, hover_colour)), 26)
            << (paint.peaks ? "waveform" : "line");
    }
}

TEST(SeekSurface, AheadOfThePlayheadThePointerPreviewsInAPaleAccent) {
    SeekPaint paint = waveform(std::vector<std::uint8_t>(160, 255), 0.25F);
    paint.hover = 0.75F;
    const QImage ahead = draw(paint);
    const QColor pale = ahead.pixelColor(100, 14);
    EXPECT_EQ(pale.red(), 255 - static_cast<int>(std::round(0.46 * 55)));
    EXPECT_LT(pale.green(), 255);
    EXPECT_NE(pale, played_colour);
    EXPECT_EQ(ahead.pixelColor(20, 14), played_colour);
    EXPECT_EQ(ahead.pixelColor(180, 14), rest_colour);

    paint.hover = 0.1F;
    const QImage behind = draw(paint);
    EXPECT_EQ(behind.pixelColor(100, 14), rest_colour) << "no preview behind the playhead";
}

TEST(SeekSurface, TheEnvelopeFollowsThePeaksAndBulgesUnderThePointer) {
    // Quiet then loud: the band is narrow at the left and fills the height at the right.
    std::vector<std::uint8_t> levels(80, 25);
    levels.resize(160, 255);
    const QImage image = draw(waveform(levels, 0));
    EXPECT_LE(rows_of(image, 40, rest_colour), 4);
    EXPECT_GE(rows_of(image, 160, rest_colour), 24);

    // One bucket: flat at its level; none: flat at 0.15 of the largest half height (13 px).
    EXPECT_EQ(rows_of(draw(waveform({128}, 0)), 30, rest_colour),
              rows_of(draw(waveform({128}, 0)), 170, rest_colour));
    const int empty_rows = rows_of(draw(waveform({}, 0)), 100, rest_colour);
    EXPECT_GE(empty_rows, 3);
    EXPECT_LE(empty_rows, 5);

    SeekPaint hovered = waveform(std::vector<std::uint8_t>(160, 200), 0);
    hovered.hover = 0.5F;
    const QImage bulging = draw(hovered);
    EXPECT_GE(rows_of(bulging, 101, rest_colour), rows_of(bulging, 180, rest_colour) + 2)
        << "the bulge beside the hover line";
    hovered.peaks =
        std::make_shared<PeaksRecord>(PeaksRecord{.overall = std::vector<std::uint8_t>(160, 255)});
    EXPECT_LE(rows_of(draw(hovered), 101, rest_colour), 26) << "never beyond the largest half height";
}

TEST(SeekSurface, ThePlayheadNeedsSomethingPlayedAndAKnownLength) {
    const auto playhead_rows = [](SeekPaint paint) {
        const QImage image = draw(paint);
        return rows_of(image, 100, played_colour);
    };
    SeekPaint quiet = waveform(std::vector<std::uint8_t>(160, 0), 0.5F);
    EXPECT_GE(playhead_rows(quiet), 24);
    quiet.duration_secs = 0;
    EXPECT_LE(playhead_rows(quiet), 2);
    SeekPaint start = waveform(std::vector<std::uint8_t>(160, 0), 0.001F);
    EXPECT_LE(rows_of(draw(start), 0, played_colour), 2);
}

TEST(SeekSurface, AStepOfThePlayheadWaitsForTheNextSecondOnlyWhereItStaysWithinAPixel) {
    struct Case {
        PlayheadStep step;
        bool waits;
    };
    for (const auto& [step, waits] : std::initializer_list<Case>{
             {{.drawn_px = 40, .now_px = 41, .at_next_second_px = 41, .secs_to_next_second = 0.2}, true},
             {{.drawn_px = 40, .now_px = 41, .at_next_second_px = 41, .secs_to_next_second = 0.9}, true},
             {{.drawn_px = 40, .now_px = 41, .at_next_second_px = 42, .secs_to_next_second = 0.2}, false},
             {{.drawn_px = 40, .now_px = 42, .at_next_second_px = 42, .secs_to_next_second = 0.2}, false},
             {{.drawn_px = 40, .now_px = 30, .at_next_second_px = 30, .secs_to_next_second = 0.2}, false},
         }) {
        EXPECT_EQ(playhead_step_waits(step), waits)
            << step.drawn_px << " to " << step.now_px << ", " << step.secs_to_next_second << " s before";
    }
}

TEST(SeekSurface, APlayingTrackDrawsAFrameOnlyWhenThePlayheadReachesAnotherPixel) {
    test::QmlView view("import QtQuick\nimport Vantor\nSeekCanvas { width: 300; height: 28; duration: 100 }",
                       {}, {300, 28});
    QQuickItem& canvas = view.root();
    double played = 0.5;
    canvas.setProperty("played", played);
    view.settle();
    int frames = 0;
    QObject::connect(&view.window(), &QQuickWindow::frameSwapped, [&] { ++frames; });
    const double pixel = 1.0 / 300 / view.window().effectiveDevicePixelRatio();

    // Ticks a thirtieth of a second apart, a track of a hundred seconds: a tenth of a pixel each.
    for (int tick = 0; tick < 4; ++tick) {
        canvas.setProperty("played", played += pixel / 10);
        view.settle();
    }
    EXPECT_EQ(frames, 0) << "the playhead stayed on its pixel";
    canvas.setProperty("played", played += pixel);
    view.settle();
    EXPECT_EQ(frames, 1);
    EXPECT_FLOAT_EQ(canvas.property("played").toFloat(), static_cast<float>(played));

    // A step that reaches no further pixel before the next whole second waits for it, where the
    // time texts change too: the frames drawn for each of `steps`, from a playhead drawn at `from`.
    const auto frames_for = [&](double from, std::initializer_list<double> steps) {
        canvas.setProperty("played", from);
        view.settle();
        std::vector<int> drawn;
        for (const double step : steps) {
            frames = 0;
            canvas.setProperty("played", step);
            view.settle();
            drawn.push_back(frames);
        }
        return drawn;
    };
    EXPECT_EQ(frames_for(0.508, {0.5085, 0.51}), (std::vector{0, 1}))
        << "a step 0.15 s before the second, then one frame for the step and the second";
    // On a long track the playhead reaches no further pixel for seconds: the step waits for the one
    // second that was next, not for the pixel after.
    canvas.setProperty("duration", 1000.0);
    EXPECT_EQ(frames_for(0.1, {0.1017, 0.10202}), (std::vector{0, 1}))
        << "a step 0.3 s before the second, then the second";

    // Anything else that shows paints at once, and so do the two ends.
    for (const auto& [property, value] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"hover", 0.2}, {"emphasized", true}, {"played", 0.0}, {"played", 1.0}}) {
        frames = 0;
        canvas.setProperty(property, value);
        view.settle();
        EXPECT_EQ(frames, 1) << property;
    }
}

}  // namespace
}  // namespace vantor::ui
