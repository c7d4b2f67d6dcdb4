#pragma once

#include "app/appearance.hpp"

namespace vantor::ui {

/// Installs the theme that the appearance asks for now, and again at each of its changes, so that
/// the first frame already has the user's colours.
void follow_appearance(Appearance& appearance);

}  // namespace vantor::ui
