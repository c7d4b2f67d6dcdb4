#include "ui/kit/kit_module.hpp"

#include "ui/kit/icon_provider.hpp"

#include <QQmlEngine>
#include <QQuickWindow>

// Generated from the QML_ELEMENT declarations of this module. Calling it keeps the registrations in
// a program that links the module statically.
void qml_register_types_Vantor();

namespace vantor::ui {

void install_kit(QQmlEngine& engine) {
    qml_register_types_Vantor();
    // Texts are drawn from the system's glyphs, as the software renderer draws them. The scene
    // graph's default, glyphs drawn from distance fields, costs several times as much in every frame
    // of a window whose OpenGL runs on the processor, and the whole window is each frame there.
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QString::fromLatin1(IconProvider::id), new IconProvider);
}

}  // namespace vantor::ui
