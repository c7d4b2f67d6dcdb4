/*
 * Shows what is playing in three places: the media player interface on the session bus, a badge on
 * the application's icon, and a tray item with a menu. attach comes first, since it takes the
 * command target and the plain icon and claims the bus name. After that publish feeds the three,
 * and clicks on the tray or its menu post commands back. Without the bus the badge and the tray
 * still work, and a tray that isn't there yet is looked for by a timer.
 */
#include "platform/media_session.hpp"

#include "base/log.hpp"
#include "platform/linux/mpris.hpp"

#include <QApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>

#include <unistd.h>

namespace vantor {
namespace {

QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// The application's icon with the orange dot of music playing, in the same place at every size.
QIcon badged_icon(const QIcon& icon) {
    QIcon badged;
    for (const int side : {16, 32, 48, 64, 128, 256}) {
        QPixmap pixmap = icon.pixmap(side, side);
        // An icon without artwork gives null pixmaps, and nothing can be painted on those.
        if (pixmap.isNull()) continue;
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The painter works in logical units, so the pixel size is divided by the device pixel
        // ratio.
        const double w = pixmap.width() / pixmap.devicePixelRatio();
        const double h = pixmap.height() / pixmap.devicePixelRatio();
        // Small icons keep a dot of at least 3 units: side 16 would give 0.94 and becomes 3, while
        // side 256 gives 15.
        const double d = std::max(w * 15.0 / 256.0, 3.0);
        // Placed from the bottom left, as the icon's artwork measures it.
        const QPointF centre(w * 0.6806640625, h - h * 0.6640625);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 90, 31));
        painter.drawEllipse(centre, d / 2, d / 2);
        painter.end();
        badged.addPixmap(pixmap);
    }
    return badged;
}

/// The three parts, each present only where the desktop offers its service.
class LinuxMediaSession final : public MediaSession {
  public:
    LinuxMediaSession() {
        tray_wait_.setInterval(tray_wait_interval);
        // The retry goes through the ordinary enabling path, which stops the timer once a tray is
        // found.
        QObject::connect(&tray_wait_, &QTimer::timeout, &tray_wait_, [this] {
            if (status_item_wanted_ && !tray_) set_status_item_enabled(true);
        });
    }

    ~LinuxMediaSession() override {
        // The object leaves the bus here, while host_ still exists; members are destroyed only
        // after this body.
        if (registered_) {
            QDBusConnection bus = QDBusConnection::sessionBus();
            bus.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
            bus.unregisterService(service_);
        }
        // The window icon belongs to the application and would otherwise keep its badge after this
        // object is gone.
        if (badged_) QGuiApplication::setWindowIcon(plain_icon_);
    }

    void attach(RemoteCommands& commands) override {
        // Kept as a plain pointer that the tray and menu handlers copy, so the commands must
        // outlive this object. It is set before the bus is tried, because the tray needs it even
        // without a bus.
        commands_ = &commands;
        plain_icon_ = QGuiApplication::windowIcon();
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        new linux_desktop::MprisRoot(&host_);
        player_ = new linux_desktop::MprisPlayer(&host_, commands);
        // Registering exports the adaptors attached to host_, so both are made before it. The name
        // is taken last: a client that sees it appear finds the object already there.
        if (!bus.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), &host_)) return;
        // A second player running takes a name of its own, as the interface allows.
        service_ = QStringLiteral("org.mpris.MediaPlayer2.vantor");
        if (!bus.registerService(service_)) {
            // With process id 4711 the second name ends in ".vantor.instance4711".
            service_ += QStringLiteral(".instance%1").arg(::getpid());
            if (!bus.registerService(service_)) {
                log_error("couldn't take a name on the session bus for the media keys");
                bus.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
                return;
            }
        }
        registered_ = true;
    }

    void publish(const std::optional<NowPlayingInfo>& info) override {
        // This comes before the equality check on purpose. An info equal to the last one can still
        // be a jump: published at 0 s, followed to 90 s, then published at 0 s again. The player
        // sees that, since it compares with the followed position.
        if (registered_) player_->publish(info);
        // published_ is unset before the first publish, so that one goes through even when nothing
        // is playing.
        if (published_ && *published_ == info) return;
        published_ = info;
        const bool badge = icon_badge_wanted(info);
        // The icon is redrawn only when the badge comes or goes. Without a plain icon badged_
        // stays false, and the destructor then has nothing to restore.
        if (badge != badged_ && !plain_icon_.isNull()) {
            QGuiApplication::setWindowIcon(badge ? badged_icon(plain_icon_) : plain_icon_);
            badged_ = badge;
        }
        if (tray_) {
            tray_->setToolTip(qt(status_item_title(info)));
            fill_menu();
        }
    }

    void follow_position(double elapsed_secs) override {
        if (registered_) player_->follow_position(elapsed_secs);
    }

    void publish_modes(const PlayerModes& modes) override {
        if (registered_) player_->publish_modes(modes);
    }

    void set_status_item_enabled(bool enabled) override {
        // The wish is noted before anything can return early, because the timer acts on it later.
        status_item_wanted_ = enabled;
        if (!enabled) {
            tray_wait_.stop();
            // The tray icon uses the menu without owning it, so it goes first.
            tray_.reset();
            menu_.reset();
            return;
        }
        // The tray needs the widgets' application.
        if (tray_ || commands_ == nullptr ||
            qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
            return;
        }
        // A tray may start after the player, or come back after its desktop restarted: look again
        // now and then until there is one.
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            if (!tray_wait_.isActive()) tray_wait_.start();
            return;
        }
        tray_wait_.stop();
        tray_ = std::make_unique<QSystemTrayIcon>(plain_icon_);
        // Nothing published yet reads the same as nothing playing.
        tray_->setToolTip(qt(status_item_title(published_.value_or(std::nullopt))));
        // The secondary click opens the menu, which names what the Mac's right click does.
        menu_ = std::make_unique<QMenu>();
        menu_entries_.clear();
        fill_menu();
        tray_->setContextMenu(menu_.get());
        QObject::connect(
            tray_.get(), &QSystemTrayIcon::activated, tray_.get(),
            [commands = commands_](QSystemTrayIcon::ActivationReason reason) {
                // The activation signal carries no modifiers, so Control is read as the click is
                // handled.
                const bool control = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
                switch (reason) {
                    case QSystemTrayIcon::Trigger:
                        return commands->post(status_click_command(StatusClick::Primary, control));
                    case QSystemTrayIcon::MiddleClick:
                        return commands->post(status_click_command(StatusClick::Middle, control));
                    default: return;
                }
            });
        tray_->show();
    }

  private:
    static constexpr std::chrono::seconds tray_wait_interval{2};

    /// Rebuilt only when its lines change: the position moves on every tick, and an open menu must
    /// stay as it is.
    void fill_menu() {
        if (!menu_) return;
        std::vector<StatusMenuEntry> entries = status_menu(published_.value_or(std::nullopt));
        // A fresh menu is filled even if the entries match, since it has no lines yet.
        if (entries == menu_entries_ && !menu_->isEmpty()) return;
        menu_entries_ = std::move(entries);
        // Clearing deletes the actions the menu owns, and their connections with them, so no old
        // line can still post its command.
        menu_->clear();
        for (const StatusMenuEntry& entry : menu_entries_) {
            QAction* action = menu_->addAction(qt(entry.label));
            // An entry without a command is a line to read, greyed out and set apart from the ones
            // that act.
            if (!entry.command) {
                action->setEnabled(false);
                menu_->addSeparator();
                continue;
            }
            QObject::connect(action, &QAction::triggered, menu_.get(),
                             [commands = commands_, command = *entry.command] { commands->post(command); });
        }
    }

    RemoteCommands* commands_ = nullptr;
    QObject host_;
    // Owned by host_ as its adaptor. It may be set although registration failed, so callers check
    // registered_, not this pointer.
    linux_desktop::MprisPlayer* player_ = nullptr;
    QString service_;
    // True only while both the object and the name are held on the bus.
    bool registered_ = false;
    QIcon plain_icon_;
    bool badged_ = false;
    /// What was published last; unset until the first publish.
    std::optional<std::optional<NowPlayingInfo>> published_;
    bool status_item_wanted_ = false;
    QTimer tray_wait_;
    // Declared before tray_, so that it is destroyed after the tray icon that points to it.
    std::unique_ptr<QMenu> menu_;
    std::vector<StatusMenuEntry> menu_entries_;
    std::unique_ptr<QSystemTrayIcon> tray_;
};

}  // namespace

std::unique_ptr<MediaSession> system_media_session() {
    return std::make_unique<LinuxMediaSession>();
}

}  // namespace vantor
