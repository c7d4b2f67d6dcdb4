#include "ui/kit/empty_library.hpp"

#include "app/qt_text.hpp"

namespace vantor::ui {

LibraryStanding library_standing(VantorView& view) {
    return {.has_albums = !view.library().full_library()->library.albums.empty(),
            .configured = view.session().config().has_value(),
            .signed_in = view.session().subsonic_client().has_value(),
            .syncing = view.sync().signing_in() || view.sync().tracks_syncing()};
}

std::optional<EmptyTexts> empty_library_texts(const LibraryStanding& standing) {
    if (standing.has_albums) return std::nullopt;
    if (standing.syncing) return EmptyTexts{"Syncing library", "Reading your releases from Navidrome…"};
    if (standing.signed_in)
        return EmptyTexts{"Your library is empty",
                          "Navidrome holds no releases yet. Add music and let it scan."};
    if (standing.configured)
        return EmptyTexts{"Not signed in",
                          "Signing in to Navidrome failed, so nothing synced. The status line says why."};
    return EmptyTexts{"No releases yet", "Connect your Navidrome server to index your library."};
}

void EmptyLibrary::set_view(VantorView* view) {
    if (view == view_) return;
    if (view_) {
        disconnect(&view_->library(), nullptr, this, nullptr);
        disconnect(&view_->sync(), nullptr, this, nullptr);
    }
    view_ = view;
    if (view_) {
        connect(&view_->library(), &LibraryStore::library_changed, this, &EmptyLibrary::changed);
        connect(&view_->sync(), &Sync::tracks_syncing_changed, this, &EmptyLibrary::changed);
        connect(&view_->sync(), &Sync::signing_in_changed, this, &EmptyLibrary::changed);
    }
    emit changed();
}

std::optional<EmptyTexts> EmptyLibrary::texts() const {
    return view_ ? empty_library_texts(library_standing(*view_)) : std::nullopt;
}

QString EmptyLibrary::title() const {
    const auto found = texts();
    return found ? qt(found->title) : QString();
}

QString EmptyLibrary::text() const {
    const auto found = texts();
    return found ? qt(found->text) : QString();
}

}  // namespace vantor::ui
