/*
 * Finds two accent colours in an album cover and fades the shown accent over to them. A request
 * signalled by Appearance is answered by a task run through the Session; its result goes to
 * fade_accent(), and an AccentFade then hands one mix after another back to Appearance. The
 * colours come from a 32 × 32 reduction of the cover, sorted into a weighted hue histogram whose
 * heaviest bin gives the accent. Appearance is the shared state and also the parent of the fade,
 * and a running fade is ended before the next one starts.
 */
#include "ui/theme/cover_accent.hpp"

#include <QImageReader>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>

namespace vantor::ui {

namespace {

constexpr float two_pi = 6.2831855F;
constexpr int side = 32;
constexpr std::size_t bins = 24;

// Holds sums in which each pixel counts by its weight, so dividing by `weight` gives the mean.
// Both methods make that division, so they may be called only on a bin that has received a pixel.
struct Bin {
    float weight = 0;
    float lightness = 0;
    float chroma = 0;
    float sine = 0;
    float cosine = 0;

    float mean_hue() const {
        // atan2 answers in -π..π, so the lower half is moved up by a full turn: -1.571 becomes
        // 4.712, in the range that Oklch expects.
        float h = std::fmod(std::atan2(sine / weight, cosine / weight), two_pi);
        return h < 0 ? h + two_pi : h;
    }
    // Pixels pass the filter from chroma 0.042 on, so a pale cover could average 0.06; the floor
    // of 0.14 still gives it an accent with visible colour.
    Oklch colour() const { return {lightness / weight, std::max(chroma / weight, 0.14F), mean_hue()}; }
};

float hue_distance(float a, float b) {
    // Hues 0.2 and 6.1 differ by 5.9 on paper, but only by 0.383 around the circle.
    const float d = std::fmod(std::abs(a - b), two_pi);
    return std::min(d, two_pi - d);
}

/// Each of the 32 × 32 pixels is the mean of the source pixels under it; the aspect is not kept.
std::vector<Rgb> box_average(const QImage& source) {
    // This format stores each pixel as one 32-bit QRgb, which the cast of the scan line below
    // relies on.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(side) * side);
    for (int ty = 0; ty < side; ++ty) {
        // The start is rounded down and the end up, so neighbouring cells may share a row: with a
        // height of 100, cell 0 covers rows 0 to 3 and cell 1 rows 3 to 6. An image smaller than
        // 32 pixels has its rows and columns repeated.
        const int y0 = ty * height / side;
        const int y1 = std::max(y0 + 1, ((ty + 1) * height + side - 1) / side);
        for (int tx = 0; tx < side; ++tx) {
            const int x0 = tx * width / side;
            const int x1 = std::max(x0 + 1, ((tx + 1) * width + side - 1) / side);
            std::uint64_t r = 0;
            std::uint64_t g = 0;
            std::uint64_t b = 0;
            for (int y = y0; y < std::min(y1, height); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = x0; x < std::min(x1, width); ++x) {
                    r += static_cast<std::uint64_t>(qRed(line[x]));
                    g += static_cast<std::uint64_t>(qGreen(line[x]));
                    b += static_cast<std::uint64_t>(qBlue(line[x]));
                }
            }
            // Never zero for an image of at least 1 × 1: the start always lies inside the image
            // and the end at least one past it. The division below depends on that, and adding n /
            // 2 rounds it to the nearest value.
            const std::uint64_t n = static_cast<std::uint64_t>(std::min(x1, width) - x0) *
                                    static_cast<std::uint64_t>(std::min(y1, height) - y0);
            const auto mean = [n](std::uint64_t sum) { return static_cast<Rgb>((sum + n / 2) / n); };
            pixels.push_back(mean(r) << 16 | mean(g) << 8 | mean(b));
        }
    }
    return pixels;
}

}  // namespace

std::optional<CoverAccent> cover_accent_of(const QImage& cover, Rgb background, bool dark) {
    // box_average() needs at least one source pixel, so empty images are turned away before it.
    if (cover.isNull() || cover.width() <= 0 || cover.height() <= 0) return std::nullopt;
    const std::vector<Rgb> pixels = box_average(cover);

    std::array<Bin, bins> histogram{};
    float total_lightness = 0;
    for (const Rgb pixel : pixels) {
        const Oklch c = srgb_to_oklch(pixel);
        // Summed before the filter, so that a cover with no usable hue still has the mean
        // lightness of all its pixels for the fallback below.
        total_lightness += c.l;
        // Too light, too dark or too grey to say anything about the hue; a NaN fails every test.
        if (!(c.l <= 0.95F && c.l >= 0.11F && c.c >= 0.042F)) continue;
        const float m = std::min(std::abs(c.l - 0.55F), 0.45F);
        // Vivid pixels of middling lightness count most. At lightness 0.55, chroma 0.2 weighs 0.04
        // × 1.4 = 0.056 and chroma 0.1 only a quarter of that; at lightness 0.95 the factor drops
        // to 1.0.
        const float w = c.c * c.c * ((1 - m) + 0.4F);
        // Each bin spans 15 degrees: hue 1.0 gives 3.82 and so bin 3. The modulo sends a hue that
        // rounds to a full turn, which would be bin 24, to bin 0.
        const std::size_t i = static_cast<std::size_t>(c.h / two_pi * static_cast<float>(bins)) % bins;
        Bin& bin = histogram[i];
        bin.weight += w;
        bin.lightness += c.l * w;
        bin.chroma += c.c * w;
        bin.sine += w * std::sin(c.h);
        bin.cosine += w * std::cos(c.h);
    }

    std::size_t dominant = 0;
    for (std::size_t i = 1; i < bins; ++i) {
        // On equal weights the later bin wins, as it does for the runner-up below.
        if (histogram[i].weight >= histogram[dominant].weight) dominant = i;
    }

    Oklch first;
    Oklch second;
    // No pixel left a usable weight, as with a black-and-white cover. Two fixed hues stand in, at
    // the cover's own mean lightness held within 0.35..0.75.
    if (histogram[dominant].weight <= 0.00001F) {
        const float l = std::clamp(total_lightness / static_cast<float>(pixels.size()), 0.35F, 0.75F);
        first = {l, 0.12F, 0.72F};
        second = {l, 0.10F, 4.15F};
    } else {
        const Bin& top = histogram[dominant];
        first = top.colour();
        std::optional<std::size_t> runner_up;
        for (std::size_t i = 0; i < bins; ++i) {
            const Bin& bin = histogram[i];
            // The weight test has to come first: it skips empty bins, for which mean_hue() would
            // divide by zero. A runner-up needs more than 12 % of the top weight and a hue at
            // least 36 degrees away.
            if (i == dominant || !(bin.weight > 0.12F * top.weight)) continue;
            if (hue_distance(bin.mean_hue(), first.h) < 0.62831855F) continue;
            if (!runner_up || bin.weight >= histogram[*runner_up].weight) runner_up = i;
        }
        // With no second hue on the cover, one is made from the first by turning it about 45
        // degrees and lowering its chroma.
        second = runner_up
                     ? histogram[*runner_up].colour()
                     : Oklch{first.l, std::max(0.85F * first.c, 0.11F), std::fmod(first.h + 0.78F, two_pi)};
    }

    // The first colour has to reach a higher contrast than the second, 60 against 48. The tints
    // are mixed from the fitted colours, not from the raw ones of the cover.
    const AccentPair accent = derive_accent(first, background, dark, 60);
    const Rgb second_accent = derive_accent(second, background, dark, 48).accent;
    return CoverAccent{accent.accent, accent.on_accent, second_accent,
                       oklch_mix(background, accent.accent, dark ? 0.15F : 0.085F),
                       oklch_mix(background, second_accent, dark ? 0.09F : 0.05F)};
}

std::optional<CoverAccent> derive_cover_accent(const Path& cover_file, Rgb background, bool dark) {
    QImageReader reader(QString::fromStdString(cover_file.string()));
    // The cached covers carry no extension; the bytes say what they are.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return cover_accent_of(image, background, dark);
}

CoverAccent mixed_accent(const CoverAccent& from, const CoverAccent& to, float t) {
    // Written as a negation so that NaN also returns `from`. Both ends return the whole set as
    // stored, including its on_accent, which is otherwise chosen afresh.
    if (!(t > 0)) return from;
    if (t >= 1) return to;
    const Rgb accent = oklch_mix(from.accent, to.accent, t);
    return {accent, text_on(accent), oklch_mix(from.second_accent, to.second_accent, t),
            oklch_mix(from.tint, to.tint, t), oklch_mix(from.second_tint, to.second_tint, t)};
}

float accent_fade_step(int step) {
    // The remaining distance is cubed: step 1 is already at 0.271, step 5 at 0.875 and step 10 at
    // 1.
    const float rest = 1 - static_cast<float>(step) / accent_fade_steps;
    return std::clamp(1 - rest * rest * rest, 0.0F, 1.0F);
}

namespace {

constexpr int accent_fade_step_ms = 24;

/// One fade of the shown accent, stepped by a timer of its own rather than by the window's
/// animations, so that it runs the same with and without a window. It stops as soon as the accent
/// is no longer wanted for this cover and scheme.
class AccentFade : public QObject {
  public:
    // Being a child of the Appearance, the fade cannot outlive the reference it holds. The direct
    // call of step() shows the first mix without waiting for the timer, so the ten steps need nine
    // intervals, about 216 ms.
    AccentFade(Appearance& appearance, AccentWanted wanted, CoverAccent to)
        : QObject(&appearance), appearance_(appearance), wanted_(std::move(wanted)), to_(to) {
        setObjectName(QStringLiteral("cover-accent-fade"));
        connect(&timer_, &QTimer::timeout, this, &AccentFade::step);
        timer_.start(accent_fade_step_ms);
        step();
    }

    /// Ends at the new set at once.
    void finish() {
        timer_.stop();
        // deleteLater() acts only once the event loop gets to it, and until then the object
        // remains a child. Without its name it is no longer found by fade_accent(), so it is not
        // finished a second time.
        setObjectName({});
        appearance_.set_cover_accent(wanted_.album_id, wanted_.scheme, to_);
        deleteLater();
    }

  private:
    void step() {
        ++steps_;
        if (steps_ >= accent_fade_steps) return finish();
        // Each mix is made from the original start and not from the previous step, so rounding
        // does not build up. A false result means that the accent is no longer wanted, and the
        // fade ends where it is.
        const bool wanted = appearance_.set_cover_accent(
            wanted_.album_id, wanted_.scheme, mixed_accent(wanted_.start, to_, accent_fade_step(steps_)));
        if (!wanted) {
            timer_.stop();
            setObjectName({});
            deleteLater();
        }
    }

    Appearance& appearance_;
    AccentWanted wanted_;
    CoverAccent to_;
    QTimer timer_;
    int steps_ = 0;
};

/// Moves the shown accent from the one shown to `to`; a fade still running for an earlier cover
/// ends first.
void fade_accent(Appearance& appearance, const AccentWanted& wanted, std::optional<CoverAccent> to) {
    const QString name = QStringLiteral("cover-accent-fade");
    // finish() sets its final colours before it returns, so the older fade cannot overwrite
    // anything the new one sets.
    if (auto* running = appearance.findChild<AccentFade*>(name, Qt::FindDirectChildrenOnly))
        running->finish();
    if (!to) {
        appearance.set_cover_accent(wanted.album_id, wanted.scheme, std::nullopt);
        return;
    }
    // No pointer is kept: the fade deletes itself when done, or goes with its parent.
    new AccentFade(appearance, wanted, *to);
}

}  // namespace

void derive_cover_accents(Appearance& appearance, Session& session) {
    QObject::connect(
        &appearance, &Appearance::cover_accent_wanted, &appearance,
        [&appearance, &session](const AccentWanted& wanted) {
            // Both lambdas copy `wanted`, because the signal's reference need not last until they
            // run. The first works only on that copy, and Appearance is touched in the second
            // alone. `session` is held by reference and must live as long as this connection.
            session.run<std::optional<CoverAccent>>(
                [wanted] { return derive_cover_accent(wanted.cover_file, wanted.background, wanted.dark); },
                [&appearance, wanted](std::optional<CoverAccent> accent) {
                    fade_accent(appearance, wanted, accent);
                });
        });
}

}  // namespace vantor::ui
