// The desktop player: the main window over the controllers, until that window closes.

#include "app/vantor_view.hpp"
#include "platform/keychain.hpp"
#include "player/output/audio_backend.hpp"
#include "ui/shell/main_window.hpp"

#include <QGuiApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("vantor"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/qt/qml/Vantor/assets/vantor.svg")));

    const std::unique_ptr<vantor::PasswordStore> keychain = vantor::system_keychain();
    vantor::VantorView view(
        vantor::Platform{vantor::system_clock(), vantor::make_system_audio_backend(), *keychain});
    vantor::ui::MainWindow window(view);
    window.show();
    return QGuiApplication::exec();
}
