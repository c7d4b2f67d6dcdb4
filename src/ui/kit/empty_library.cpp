/*
 * Turns a snapshot of the view's library, session and sync into one title and text for an empty
 * page. Change signals from the library store and the sync are passed on as `changed`; the getters
 * then take a new snapshot and run it through an ordered list of cases. Nothing is cached, so
 * title and text follow the view's state at the moment they are read.
 */
#include "ui/kit/empty_library.hpp"

#include "app/qt_text.hpp"

namespace vantor::ui {
namespace {

/// A configured library that no sync filled: what stopped the start.
EmptyTexts failed_start_texts(std::optional<ServerError::Kind> failure) {
    // A missing failure shares the text of a rejected sign-in, and testing for it first makes the
    // dereferences here and below valid.
    if (!failure || *failure == ServerError::SignInRejected)
        return {"Not signed in",
                "Navidrome turned the sign-in down, so nothing synced. The status line says why."};
    if (server_unreached(ServerError{.kind = *failure}))
        return {"Can't reach Navidrome",
                "Nothing answered at the server, so nothing synced. The player tries again on its own; the "
                "status line says why."};
    return {"Nothing synced", "Navidrome answered, but the sync couldn't go on. The status line says why."};
}

}  // namespace

LibraryStanding library_standing(VantorView& view) {
    return {.has_albums = !view.library().full_library()->library.albums.empty(),
            .configured = view.session().config().has_value(),
            .signed_in = view.session().subsonic_client().has_value(),
            .syncing = view.sync().signing_in() || view.sync().tracks_syncing(),
            .failure = view.sync().album_failure()};
}

std::optional<EmptyTexts> empty_library_texts(const LibraryStanding& standing) {
    if (standing.has_albums) return std::nullopt;
    // Syncing is tested before signed_in: a library still without albums while its tracks sync
    // would otherwise be told that the server holds no releases.
    if (standing.syncing) return EmptyTexts{"Syncing library", "Reading your releases from Navidrome…"};
    if (standing.signed_in)
        return EmptyTexts{"Your library is empty",
                          "Navidrome holds no releases yet. Add music and let it scan."};
    if (standing.configured) return failed_start_texts(standing.failure);
    return EmptyTexts{"No releases yet", "Connect your Navidrome server to index your library."};
}

void EmptyLibrary::set_view(VantorView* view) {
    if (view == view_) return;
    // The old view's signals are dropped first, or its changes would go on reaching this object. A
    // null view is accepted and leaves both texts empty.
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
