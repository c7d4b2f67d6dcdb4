/*
 * Gives QML the spring's timing as a duration and a curve, and copies text with a toast.
 */
#include "ui/kit/kit_helpers.hpp"

#include "ui/kit/spring.hpp"

#include <fmt/format.h>

#include <chrono>

namespace vantor::ui {

int Spring::duration_ms() const {
    return static_cast<int>(std::chrono::round<std::chrono::milliseconds>(spring_duration()).count());
}

QEasingCurve Spring::easing() const {
    QEasingCurve curve;
    // Qt takes a plain function pointer here, so the lambda must capture nothing.
    curve.setCustomType([](qreal progress) { return spring_ease(progress); });
    return curve;
}

void Clipboard::set_notices(Notices* notices) {
    if (notices_ == notices) return;
    notices_ = notices;
    emit notices_changed();
}

void Clipboard::copy(const QString& text) const {
    QGuiApplication::clipboard()->setText(text);
    // Without notices, or once they are destroyed, the copy still happens, silently.
    if (notices_) notices_->show_toast(fmt::format("Copied “{}”", text.toStdString()));
}

}  // namespace vantor::ui
