/*
 * Runs QML documents in a real window and drives them with synthetic input. The first use makes
 * the application and installs a message handler, which gathers warnings of the whole process in
 * one locked list and passes each message on. A `QmlView` builds engine, window and root item in
 * that order, and its input methods find items by `objectName`, send events in window coordinates
 * and then `settle`. Whatever is left in the list when a view goes fails the test, so expected
 * warnings have to be taken first.
 */
#include "support/ui/qml_view.hpp"

#include "ui/kit/kit_module.hpp"
#include "ui/theme/theme.hpp"

#include <QGuiApplication>
#include <QMutex>
#include <QQmlComponent>
#include <QSGRendererInterface>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace vantor::test {
namespace {

// Qt calls the message handler on the thread that logs, so the list is touched only under this
// lock.
QMutex warnings_lock;
QStringList logged_warnings;
QtMessageHandler previous_handler = nullptr;

/// Said by Qt's animation timer when, on a busy machine, a window's animations stop before its
/// render loop started their driver; nothing of ours is wrong then.
bool is_qt_timing_note(const QString& message) {
    return message == QLatin1String("QUnifiedTimer::stopAnimationDriver: driver is not running");
}

void record_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) &&
        !is_qt_timing_note(message)) {
        const QMutexLocker lock(&warnings_lock);
        logged_warnings << message;
    }
    // Called after the lock's scope has closed, so the earlier handler never runs while the list
    // is locked.
    if (previous_handler != nullptr) previous_handler(type, context, message);
}

}  // namespace

void ensure_gui_application() {
    if (QGuiApplication::instance() != nullptr) return;
    // The platform is read when the application is constructed, so it has to be set before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    // `QGuiApplication` keeps a reference to `argc` and the `argv` pointer, so both must outlive
    // this call.
    static int argc = 1;
    static char name[] = "vantor-test";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // lives as long as the process
    previous_handler = qInstallMessageHandler(record_message);
}

QmlView::QmlView(const QByteArray& qml, const QVariantMap& properties, QSize size) {
    ensure_gui_application();
    engine_ = std::make_unique<QQmlEngine>();
    ui::install_kit(*engine_);
    window_ = std::make_unique<QQuickWindow>();
    window_->resize(size);
    window_->setColor(ui::Theme::instance().background());

    QQmlComponent component(engine_.get());
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/View.qml")));
    // Qt 6.4 crashes creating a component that failed to compile, so that is ruled out first.
    QObject* object = component.isError()
                          ? nullptr
                          : component.createWithInitialProperties(properties, engine_->rootContext());
    if (object == nullptr) {
        ADD_FAILURE() << component.errorString().toStdString();
        // An empty item stands in after a failed load, so the rest of the constructor and `root()`
        // have something to work on.
        root_ = new QQuickItem;
    } else {
        root_ = qobject_cast<QQuickItem*>(object);
        if (root_ == nullptr) ADD_FAILURE() << "the view's root is not an Item";
    }
    root_->setParentItem(window_->contentItem());
    // `setParentItem` places the item in the scene but doesn't own it; this `QObject` parent makes
    // the window delete it.
    root_->setParent(window_->contentItem());
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get())) ADD_FAILURE() << "the window was never shown";
    // The pointer starts in the far corner, away from what a test looks at.
    QTest::mouseMove(window_.get(), QPoint(size.width() - 1, size.height() - 1));
    settle();
}

QmlView::~QmlView() {
    const QStringList left = take_warnings();
    EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();
    // The items go with the window while the engine that runs their bindings is still there.
    window_.reset();
    engine_.reset();
}

namespace {

// Goes depth first through the visual tree, an item before its children: with a duplicate name the
// first one met wins.
QQuickItem* find_below(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = find_below(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

QQuickItem* QmlView::find(const QString& object_name) {
    QQuickItem* found = find_if_made(object_name);
    if (found == nullptr) ADD_FAILURE() << "no item is named " << object_name.toStdString();
    return found;
}

QQuickItem* QmlView::find_if_made(const QString& object_name) {
    return find_below(window_->contentItem(), object_name);
}

void QmlView::click(const QString& object_name, Qt::MouseButton button, QPoint offset) {
    QQuickItem* item = find(object_name);
    if (item == nullptr) return;
    // The offset (-1, -1) stands for the middle: a 100 by 40 item is clicked at (50, 20).
    const QPointF local =
        offset == QPoint(-1, -1) ? QPointF(item->width() / 2, item->height() / 2) : QPointF(offset);
    const QPoint at = item->mapToScene(local).toPoint();
    QTest::mouseMove(window_.get(), at);
    QTest::mouseClick(window_.get(), button, Qt::NoModifier, at);
    settle();
}

void QmlView::hover(const QString& object_name) {
    QQuickItem* item = find(object_name);
    if (item == nullptr) return;
    QTest::mouseMove(window_.get(),
                     item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    settle();
}

void QmlView::key(int key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(window_.get(), static_cast<Qt::Key>(key), modifiers);
    settle();
}

void QmlView::type_text(const QString& text) {
    for (const QChar character : text) {
        // The character travels as the event's text with no key code, so text inputs take it but
        // key shortcuts don't match.
        QTest::sendKeyEvent(QTest::Click, window_.get(), Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
    settle();
}

void QmlView::drag(const QString& from_name, const QString& to_name) {
    QQuickItem* from = find(from_name);
    QQuickItem* to = find(to_name);
    if (from != nullptr && to != nullptr) drag(*from, *to);
}

void QmlView::drag(QQuickItem& from_item, QQuickItem& to_item) {
    QQuickItem* from = &from_item;
    QQuickItem* to = &to_item;
    const QPointF start = from->mapToScene(QPointF(from->width() / 2, from->height() / 2));
    const QPointF end = to->mapToScene(QPointF(to->width() / 2, to->height() / 2));
    QTest::mousePress(window_.get(), Qt::LeftButton, Qt::NoModifier, start.toPoint());
    constexpr int steps = 12;
    for (int step = 1; step <= steps; ++step) {
        // The pointer goes in twelve even steps, so a drag of 120 pixels moves 10 at a time and
        // the items on the way see it pass.
        QTest::mouseMove(window_.get(), (start + (end - start) * step / steps).toPoint());
        QTest::qWait(5);
    }
    QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::NoModifier, end.toPoint());
    settle();
}

void QmlView::settle() {
    // Work done in one round may post more, which the next round picks up; the waits add up to at
    // least 15 ms.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
}

void QmlView::draw_frame() {
    // Posted events go first, so that the changes they make are in the frame drawn below.
    QCoreApplication::sendPostedEvents();
    window_->update();
    QEvent frame(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window_.get(), &frame);
}

QImage QmlView::screenshot() {
    settle();
    return window_->grabWindow();
}

std::filesystem::path screenshot_folder() {
    std::filesystem::path folder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path QmlView::save_screenshot(const std::string& name) {
    const std::filesystem::path path = screenshot_folder() / (name + ".png");
    if (!screenshot().save(QString::fromStdString(path.native()), "PNG")) {
        ADD_FAILURE() << "couldn't save " << path.native();
    }
    return path;
}

QStringList QmlView::take_warnings() {
    return take_logged_warnings();
}

QStringList take_logged_warnings() {
    // This comes before the lock: a warning logged by an event handled here enters
    // `record_message`, which takes the same non-recursive mutex and would deadlock.
    QCoreApplication::processEvents();
    const QMutexLocker lock(&warnings_lock);
    return std::exchange(logged_warnings, {});
}

}  // namespace vantor::test
