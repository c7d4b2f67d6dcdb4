#include "ui/kit/kit_helpers.hpp"

#include "ui/kit/spring.hpp"

#include <chrono>

namespace vantor::ui {

int Spring::duration_ms() const {
    return static_cast<int>(std::chrono::round<std::chrono::milliseconds>(spring_duration()).count());
}

QEasingCurve Spring::easing() const {
    QEasingCurve curve;
    curve.setCustomType([](qreal progress) { return spring_ease(progress); });
    return curve;
}

}  // namespace vantor::ui
