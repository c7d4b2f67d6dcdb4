/*
 * Computes a damped spring's motion in closed form and the time it needs to settle. spring_ease
 * stretches progress over that time and asks the spring for its position; fade_in_opacity maps
 * such an eased value to an opacity. The duration is worked out once and then reused.
 */
#include "ui/kit/spring.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantor::ui {
namespace {

constexpr double mass = 1, stiffness = 560, damping = 44;
constexpr double settle_tolerance = 0.002;

struct Spring {
    double w0 = std::sqrt(stiffness / mass);
    // About 0.93 with these constants (44 / 47.3), so position takes its first, under-damped
    // branch. settled relies on a ratio below 1, as the square root is otherwise zero or NaN.
    double zeta = damping / (2 * std::sqrt(stiffness * mass));

    /// Position at `t` seconds, from 0 towards 1 with no start velocity.
    double position(double t) const {
        if (zeta < 0.9999) {
            const double wd = w0 * std::sqrt(1 - zeta * zeta);
            const double decay = zeta * w0;
            return 1 - std::exp(-decay * t) * (std::cos(wd * t) + decay / wd * std::sin(wd * t));
        }
        if (zeta <= 1.0001) return 1 - std::exp(-w0 * t) * (1 + w0 * t);
        const double root = std::sqrt(zeta * zeta - 1);
        const double r1 = -w0 * (zeta - root), r2 = -w0 * (zeta + root);
        return 1 + (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r1 - r2);
    }

    /// Whether both envelopes have fallen within the tolerance by `t`. Under-damped, as ours is.
    bool settled(double t) const {
        const double decay = zeta * w0;
        const double wd = w0 * std::sqrt(1 - zeta * zeta);
        const double displacement = std::sqrt(1 + (decay / wd) * (decay / wd));
        const double velocity = w0 * w0 / wd;
        const double envelope = std::exp(-decay * t);
        return displacement * envelope <= settle_tolerance && velocity * envelope <= settle_tolerance * w0;
    }
};

double settle_seconds() {
    // Doubles `high` from about 0.042 s until the spring is settled, at 0.338 s, then halves the
    // bracket 0.169..0.338. `high` is settled throughout, so the result never falls short; 32
    // halvings leave an error far below a nanosecond.
    const Spring spring;
    double low = 0;
    double high = 1 / spring.w0;
    if (!spring.settled(high)) {
        while (!spring.settled(high)) {
            low = high;
            high *= 2;
            // Ends the search for a spring that never settles, such as one without damping.
            if (std::isinf(high)) return std::numeric_limits<double>::infinity();
        }
    }
    for (int step = 0; step < 32; ++step) {
        const double middle = (low + high) / 2;
        (spring.settled(middle) ? high : low) = middle;
    }
    return high;
}

}  // namespace

std::chrono::nanoseconds spring_duration() {
    static const std::chrono::nanoseconds duration = [] {
        const double seconds = settle_seconds();
        if (std::isinf(seconds)) return std::chrono::nanoseconds::max();
        return std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9));
    }();
    return duration;
}

double spring_ease(double progress) {
    // Written as a negation so that NaN gives 0 too.
    if (!(progress > 0)) return 0;
    // The spring is only within its tolerance of 1 at the end, so the exact value is returned
    // here.
    if (progress >= 1) return 1;
    const double seconds = std::chrono::duration<double>(spring_duration()).count();
    return Spring{}.position(progress * seconds);
}

double fade_in_opacity(double start_opacity, double eased_progress) {
    // From 0.4, an eased progress of 0.5 gives 0.7. The clamp takes off the spring's overshoot,
    // and NaN shows the content fully.
    const double opacity = start_opacity + (1 - start_opacity) * eased_progress;
    return std::isnan(opacity) ? 1.0 : std::clamp(opacity, 0.0, 1.0);
}

}  // namespace vantor::ui
