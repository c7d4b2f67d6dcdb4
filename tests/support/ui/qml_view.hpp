#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <filesystem>
#include <memory>

// Views under test: the real QML of the kit, in a real window of this process, driven by real key
// and pointer events. The window draws with the software renderer on the offscreen platform unless
// the environment names others. Every QML warning or error that a view logs fails the test.

namespace vantor::test {

/// Makes the one application of a test process, on first use.
void ensure_gui_application();

class QmlView {
  public:
    /// Loads `qml`, a document whose root is an Item, with `properties` as its initial (required)
    /// properties, shows it in a window of `size` and waits until the window has drawn.
    explicit QmlView(const QByteArray& qml, const QVariantMap& properties = {}, QSize size = {640, 480});
    ~QmlView();
    QmlView(const QmlView&) = delete;
    QmlView& operator=(const QmlView&) = delete;

    QQmlEngine& engine() { return *engine_; }
    QQuickWindow& window() { return *window_; }
    QQuickItem& root() { return *root_; }

    /// The item of that `objectName`, anywhere in the window, popups included; fails the test when there is
    /// none.
    QQuickItem* find(const QString& object_name);
    /// The same, or null without a failure: a dialog or panel that is closed may not be made at all.
    QQuickItem* find_if_made(const QString& object_name);

    /// Presses and releases at the middle of the named item (or at `offset` in it).
    void click(const QString& object_name, Qt::MouseButton button = Qt::LeftButton, QPoint offset = {-1, -1});
    void hover(const QString& object_name);
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    /// Types `text` key by key into whatever holds the focus.
    void type_text(const QString& text);

    /// Presses on one named item, moves over the other in steps, and releases there.
    void drag(const QString& from_name, const QString& to_name);
    void drag(QQuickItem& from, QQuickItem& to);

    /// Lets pending events, bindings and frames run.
    void settle();

    /// Lets pending changes take effect and draws one frame now, as the window's render loop does,
    /// without waiting for the next vertical blank.
    void draw_frame();

    /// What the window shows now.
    QImage screenshot();

    /// Saves `screenshot()` as a PNG under the build folder's "screenshots", and gives its path.
    std::filesystem::path save_screenshot(const std::string& name);

    /// The QML warnings logged so far; the destructor fails the test when there are any left.
    QStringList take_warnings();

  private:
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    QQuickItem* root_ = nullptr;
};

/// The warnings logged so far by anything of this process, for a test that shows a window of its own.
QStringList take_logged_warnings();

/// Where screenshots go: `screenshots` beside the test program.
std::filesystem::path screenshot_folder();

}  // namespace vantor::test
