/*
 * Posts an update request to the window the item is in; outside a window a request does nothing.
 */
#include "ui/kit/frame_now.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickWindow>

namespace vantor::ui {

FrameNow::FrameNow(QQuickItem* parent) : QQuickItem(parent) {}

void FrameNow::request() {
    if (QQuickWindow* shown_in = window())
        QCoreApplication::postEvent(shown_in, new QEvent(QEvent::UpdateRequest));
}

}  // namespace vantor::ui
