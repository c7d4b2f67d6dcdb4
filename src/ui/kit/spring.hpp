#pragma once

#include <chrono>

// The one open animation of panels and modals: a damped spring (mass 1, stiffness 560, damping 44)
// moving from 0 to 1, lasting as long as the spring needs to settle.

namespace vantor::ui {

/// About 0.328 s: when both the displacement and the velocity envelopes are within 0.002 of rest.
std::chrono::nanoseconds spring_duration();

/// The spring's position at `progress` (0..1) of the duration; exact 0 and 1 at the ends, and at
/// most a hair above 1 just before the end.
double spring_ease(double progress);

/// Opacity of a fade-in that starts at `start_opacity`, for an eased progress; always within 0..1.
double fade_in_opacity(double start_opacity, double eased_progress);

}  // namespace vantor::ui
