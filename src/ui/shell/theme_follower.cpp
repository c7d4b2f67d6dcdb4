#include "ui/shell/theme_follower.hpp"

#include "app/prefs_change.hpp"
#include "ui/theme/theme.hpp"

namespace vantor::ui {

namespace {

void install(const Prefs& prefs) {
    Theme::instance().apply(prefs.scheme, prefs.custom_accent, std::nullopt);
}

}  // namespace

void follow_preferences_theme(Preferences& preferences) {
    install(preferences.prefs());
    QObject::connect(&preferences, &Preferences::prefs_changed, &preferences,
                     [&preferences](quint64 effects) {
                         if ((effects & prefs_effect::theme) != 0) install(preferences.prefs());
                     });
}

}  // namespace vantor::ui
