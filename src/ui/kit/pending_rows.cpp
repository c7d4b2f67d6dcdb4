#include "ui/kit/pending_rows.hpp"

#include <QQmlEngine>
#include <QQmlIncubationController>

namespace vantor::ui {

void finish_pending_rows(const QObject& model) {
    // A model that a QML-made object owns shares that object's engine.
    const QQmlEngine* engine = nullptr;
    for (const QObject* at = &model; at && !engine; at = at->parent()) engine = qmlEngine(at);
    QQmlIncubationController* controller = engine ? engine->incubationController() : nullptr;
    if (!controller) return;
    // A finished row lets its view start the next one of its buffer, which is bounded.
    for (int round = 0; round < 64 && controller->incubatingObjectCount() > 0; ++round)
        controller->incubateFor(5);
}

}  // namespace vantor::ui
