#pragma once

#include "app/preferences.hpp"

namespace vantor::ui {

/// Installs the scheme of the preferences now, and again after every change that touches it, so
/// that the first frame already has the user's colours.
void follow_preferences_theme(Preferences& preferences);

}  // namespace vantor::ui
