#pragma once

class QQmlEngine;

namespace vantor::ui {

/// Makes `import Vantor` work in `engine`: the kit's types, the theme and the icon images. Texts
/// made afterwards, in any window, draw the system's glyphs.
void install_kit(QQmlEngine& engine);

}  // namespace vantor::ui
