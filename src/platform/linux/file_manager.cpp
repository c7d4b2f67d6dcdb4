/*
 * Asks the desktop's file manager over the session bus to show a file, and starts xdg-open on its
 * parent folder when that call can't be sent.
 */
#include "platform/file_manager.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QUrl>

// The freedesktop.org file manager interface selects the file; a desktop without one still opens
// the folder.

namespace vantor {
namespace {

class DesktopFileManager final : public FileManager {
  public:
    void reveal(const Path& path) override {
        const QString file = QString::fromStdString(path.string());
        QDBusMessage call =
            QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                           "org.freedesktop.FileManager1", "ShowItems");
        call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
        // Queues the call without waiting for a reply, so the main thread isn't held up.
        if (QDBusConnection::sessionBus().send(call)) return;
        QProcess::startDetached("xdg-open", {QString::fromStdString(path.parent_path().string())});
    }
};

}  // namespace

std::unique_ptr<FileManager> system_file_manager() {
    return std::make_unique<DesktopFileManager>();
}

}  // namespace vantor
