#include "ui/kit/kit_module.hpp"

#include "ui/kit/icon_provider.hpp"

#include <QQmlEngine>

// Generated from the QML_ELEMENT declarations of this module. Calling it keeps the registrations in
// a program that links the module statically.
void qml_register_types_Vantor();

namespace vantor::ui {

void install_kit(QQmlEngine& engine) {
    qml_register_types_Vantor();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QString::fromLatin1(IconProvider::id), new IconProvider);
}

}  // namespace vantor::ui
