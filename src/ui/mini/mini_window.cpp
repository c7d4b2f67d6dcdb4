/*
 * Creates and destroys the mini player's window when the MiniPlayer controller asks, and tells the
 * controller what became of it: opened, failed, moved or closed from outside. open builds a cover
 * cache and a QQuickView, loads the QML into it and connects it; close takes both down again. An
 * event filter on the main window and the mini window handles their close events and turns the
 * mini window's key presses into player commands. A null window_ means that no mini window exists,
 * and open, close and record_place all test for it.
 */
#include "ui/mini/mini_window.hpp"

#include "ui/kit/kit_module.hpp"
#include "ui/mini/mini_player_model.hpp"
#include "ui/shell/actions.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>

#include <cmath>

namespace vantor::ui {
namespace {

ScreenArea area_of(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

}  // namespace

// Names a display by its name, maker, model and serial number. record_place saves this key and
// open compares against it, so both have to build it here; a change in its form would orphan the
// places already saved.
std::optional<std::string> screen_key(const QScreen& screen) {
    return display_key(screen.name().toStdString(), screen.manufacturer().toStdString(),
                       screen.model().toStdString(), screen.serialNumber().toStdString());
}

MiniWindow::MiniWindow(VantorView& view, QWindow& main_window, QObject* parent)
    : QObject(parent), view_(view), main_window_(main_window) {
    connect(&view_.mini_player(), &MiniPlayer::open_wanted, this, &MiniWindow::open);
    connect(&view_.mini_player(), &MiniPlayer::close_wanted, this, &MiniWindow::close);
    // Needed to see the main window's Close event; the destructor takes the filter off again.
    main_window_.installEventFilter(this);
}

MiniWindow::~MiniWindow() {
    main_window_.removeEventFilter(this);
    // The window goes before the cover cache, because its root object was given a raw pointer to
    // that cache. The other places that drop the two keep the same order.
    window_.reset();
    covers_.reset();
}

void MiniWindow::open() {
    MiniPlayer& mini = view_.mini_player();
    // Ignores a request that is out of date or repeated. From here on, each way out answers the
    // controller with either opened or open_failed.
    if (mini.state() != MiniWindowState::Opening || window_) return;

    // The display it was left on, where that one is still connected; else the main window's.
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) return mini.open_failed(std::nullopt);
    const auto& saved = view_.preferences().prefs().mini_place;
    QScreen* screen = nullptr;
    // Stays empty unless the saved display is found, so coordinates from a display that is gone
    // are not applied to another one.
    std::optional<std::pair<int, int>> wanted;
    if (saved) {
        for (QScreen* candidate : screens) {
            if (screen_key(*candidate) == saved->display) {
                screen = candidate;
                wanted = std::pair(saved->x, saved->y);
                break;
            }
        }
    }
    if (screen == nullptr)
        screen = main_window_.screen() != nullptr ? main_window_.screen() : screens.front();
    // availableGeometry leaves out the space that panels and docks reserve.
    const auto [x, y] = mini_window_origin(area_of(screen->availableGeometry()), wanted,
                                           main_window_foot(area_of(main_window_.geometry())));

    covers_ = std::make_unique<ArtLru>();
    covers_->follow(view_.covers());
    window_ = std::make_unique<QQuickView>();
    // A window of its own, not the main window's child: it outlives the main window minimised.
    window_->setTransientParent(nullptr);
    window_->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window_->setTitle(QStringLiteral("vantor mini player"));
    window_->setColor(Qt::black);
    install_kit(*window_->engine());
    covers_->attach(*window_);
    window_->setResizeMode(QQuickView::SizeRootObjectToView);
    // Has to come before setSource, which creates the root object; initial properties set after
    // that have no effect.
    window_->setInitialProperties({{QStringLiteral("view"), QVariant::fromValue(&view_)},
                                   {QStringLiteral("art_cache"), QVariant::fromValue(covers_.get())}});
    window_->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vantor/mini/MiniPlayerView.qml")));
    if (window_->status() != QQuickView::Ready || window_->rootObject() == nullptr) {
        // The message is copied out first, as the error list goes away with the window.
        const QString error = window_->errors().isEmpty() ? QStringLiteral("the view did not load")
                                                          : window_->errors().first().toString();
        window_.reset();
        covers_.reset();
        return mini.open_failed(error.toStdString());
    }
    const QSize size(mini_window_width, mini_window_height);
    // Equal minimum and maximum sizes keep the window from being resized.
    window_->setMinimumSize(size);
    window_->setMaximumSize(size);
    window_->setScreen(screen);
    window_->setGeometry(QRect(QPoint(x, y), size));
    window_->installEventFilter(this);
    // If the root object has no such model, the cast gives null and the window still opens, only
    // without its links raising the main window.
    if (auto* links =
            qobject_cast<MiniPlayerModel*>(window_->rootObject()->property("model").value<QObject*>())) {
        connect(links, &MiniPlayerModel::main_window_wanted, this, &MiniWindow::bring_main_window_forward);
    }
    // Connected after setGeometry, so that the placing above is not recorded as a move by the
    // user. A diagonal move may fire both signals, and each saves the whole position.
    connect(window_.get(), &QWindow::xChanged, this, &MiniWindow::record_place);
    connect(window_.get(), &QWindow::yChanged, this, &MiniWindow::record_place);
    window_->show();
    window_->requestActivate();
    mini.opened();
}

void MiniWindow::close() {
    // Reached from close_wanted and from the queued call in eventFilter; whichever comes second
    // for the same window finds nothing left to do.
    if (!window_) return;
    // The filter and the connections are cut first, so that nothing the window sends while it is
    // destroyed comes back to this object.
    window_->removeEventFilter(this);
    window_->disconnect(this);
    window_.reset();
    covers_.reset();
    // If the controller is in another state by now, the main window is left as it is.
    if (view_.mini_player().state() == MiniWindowState::Closed) bring_main_window_forward();
}

void MiniWindow::bring_main_window_forward() {
    main_window_.show();
    main_window_.requestActivate();
}

void MiniWindow::record_place() {
    if (!window_) return;
    const QScreen* screen = window_->screen();
    if (screen == nullptr) return;
    const auto key = screen_key(*screen);
    // A display that yields no key could not be found again, so the last saved place is kept.
    if (!key) return;
    view_.mini_player().set_place({*key, window_->x(), window_->y()});
}

bool MiniWindow::eventFilter(QObject* watched, QEvent* event) {
    // Closing the main window ends the program, the mini player with it.
    if (watched == &main_window_ && event->type() == QEvent::Close) {
        // Queued, so that the close event is fully delivered before the program starts to quit.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return false;
    }
    if (watched != window_.get()) return QObject::eventFilter(watched, event);
    // Closed by the window manager rather than by the player.
    if (event->type() == QEvent::Close) {
        view_.mini_player().closed_elsewhere();
        // Queued because close deletes the window, which must not happen while that window is
        // still delivering its own event.
        QMetaObject::invokeMethod(this, &MiniWindow::close, Qt::QueuedConnection);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto action = match_key(key->keyCombination(), false);
    // A key bound to no action goes on to the items in the QML view.
    if (!action) return false;
    Playback& playback = view_.playback();
    MiniPlayer& mini = view_.mini_player();
    // Returning true uses the key up, so the view's items never see it; false lets it through to
    // them.
    switch (*action) {
        using enum Action;
        case ToggleMiniPlayer:
        case CloseWindow: mini.toggle(); return true;
        case TogglePlayPause: playback.toggle_play_pause(); return true;
        case NextTrack: playback.next_track(); return true;
        case PrevTrack: playback.previous_track(); return true;
        case SeekBack: mini.step_seek(false); return true;
        case SeekForward: mini.step_seek(true); return true;
        case VolUp: mini.step_volume(true); return true;
        case VolDown: mini.step_volume(false); return true;
        case Quit: QCoreApplication::quit(); return true;
        // Enter presses the button that Tab reached.
        case PaletteConfirm: return false;
        // The main window's other keys do nothing here.
        default: return true;
    }
}

}  // namespace vantor::ui
