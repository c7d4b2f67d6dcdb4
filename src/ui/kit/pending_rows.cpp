#include "ui/kit/pending_rows.hpp"

#include <QQmlEngine>
#include <QQmlIncubationController>

namespace vantor::ui {

void finish_pending_rows(const QObject& model) {
    const QQmlEngine* engine = qmlEngine(&model);
    QQmlIncubationController* controller = engine ? engine->incubationController() : nullptr;
    if (!controller) return;
    // A finished row lets its view start the next one of its buffer, which is bounded.
    for (int round = 0; round < 64 && controller->incubatingObjectCount() > 0; ++round)
        controller->incubateFor(5);
}

}  // namespace vantor::ui
