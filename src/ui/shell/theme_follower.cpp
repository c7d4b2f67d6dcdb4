/*
 * Passes the theme an `Appearance` wants to the shared `Theme`, by a direct call first and by
 * signal afterwards.
 */
#include "ui/shell/theme_follower.hpp"

#include "ui/theme/theme.hpp"

namespace vantor::ui {

namespace {

// Without a cover accent, `cover` stays empty and is passed on so.
void install(const ThemeRequest& request) {
    std::optional<AccentPair> cover;
    if (request.cover_accent)
        cover = AccentPair{request.cover_accent->accent, request.cover_accent->on_accent};
    Theme::instance().apply(request.scheme, request.custom_accent, cover);
}

}  // namespace

void follow_appearance(Appearance& appearance) {
    install(appearance.theme());
    QObject::connect(&appearance, &Appearance::theme_wanted, &appearance, &install);
}

}  // namespace vantor::ui
