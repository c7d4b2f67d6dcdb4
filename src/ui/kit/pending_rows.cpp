#include "ui/kit/pending_rows.hpp"

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQmlIncubationController>

namespace vantor::ui {

void finish_pending_rows(const QObject& model) {
    // A model that a QML-made object owns shares that object's engine.
    const QQmlEngine* engine = nullptr;
    for (const QObject* at = &model; at && !engine; at = at->parent()) engine = qmlEngine(at);
    QQmlIncubationController* controller = engine ? engine->incubationController() : nullptr;
    if (!controller) return;
    // A finished row lets its view start the next one of its buffer, which is bounded; the limit
    // only guards against a view that never stops asking.
    QElapsedTimer spent;
    spent.start();
    while (controller->incubatingObjectCount() > 0 && spent.elapsed() < 2000) controller->incubateFor(20);
}

}  // namespace vantor::ui
