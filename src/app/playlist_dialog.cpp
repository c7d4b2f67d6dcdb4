/*
 * Builds, shows and submits the one form for naming or deleting playlists and renaming saved
 * searches. Openers pack their arguments into a PlaylistModal and pass it to show, which sets
 * modal_ and texts_ together; the text getters read only texts_. On submit the form is copied, the
 * typed name checked and the dialog closed, and then the edit goes to Playlists or SavedSearches.
 * Deletion branches off before the name checks. Closing clears modal_ and texts_ together, so
 * either both are set or neither is.
 */
#include "app/playlist_dialog.hpp"

#include "app/qt_text.hpp"
#include "base/overloaded.hpp"
#include "base/text.hpp"

#include <fmt/format.h>

namespace vantor {

namespace {

// The label is used for exactly one track. Three tracks with a label still read "Includes 3
// selected tracks."
std::string new_description(const PlaylistModal::New& form) {
    if (form.track_ids.empty()) return "Create a new playlist on Navidrome.";
    if (form.track_ids.size() == 1 && form.label) return fmt::format("Includes \"{}\".", *form.label);
    return fmt::format("Includes {} selected tracks.", form.track_ids.size());
}

std::string track_count_text(std::uint32_t count) {
    return count == 1 ? "1 track" : fmt::format("{} tracks", count);
}

}  // namespace

// This visit has no catch-all, so a new kind of form doesn't compile until it has its texts. The
// visit in submit has one, and there a new kind must be added by hand.
PlaylistModalTexts playlist_modal_texts(const PlaylistModal& modal) {
    return std::visit(
        Overloaded{
            [](const PlaylistModal::New& form) {
                return PlaylistModalTexts{"NEW PLAYLIST", "Name your playlist", new_description(form),
                                          "Create Playlist"};
            },
            [](const PlaylistModal::NewFromAlbum& form) {
                return PlaylistModalTexts{"NEW PLAYLIST", "Name your playlist",
                                          fmt::format("Includes every track from \"{}\".", form.album_name),
                                          "Create Playlist"};
            },
            [](const PlaylistModal::RenamePlaylist& form) {
                return PlaylistModalTexts{"RENAME PLAYLIST", "Rename playlist",
                                          fmt::format("Updating \"{}\" on Navidrome.", form.name),
                                          "Save Name"};
            },
            [](const PlaylistModal::RenameSearch& form) {
                return PlaylistModalTexts{
                    "RENAME SEARCH", "Rename saved search",
                    fmt::format("Changing the name of \"{}\" in the sidebar.", form.name), "Save Name"};
            },
            [](const PlaylistModal::DeletePlaylist& form) {
                // The closing true marks the form as a deletion, which no other form does.
                return PlaylistModalTexts{
                    "DELETE PLAYLIST", "Delete playlist",
                    fmt::format("Permanently delete \"{}\" ({}) from Navidrome? This cannot be undone.",
                                form.name, track_count_text(form.track_count)),
                    "Delete Playlist", true};
            },
        },
        modal.form);
}

// Holds references only, so all four objects must outlive the dialog.
PlaylistDialog::PlaylistDialog(Navigator& navigator, Playlists& playlists, SavedSearches& searches,
                               Notices& notices, QObject* parent)
    : QObject(parent), navigator_(navigator), playlists_(playlists), searches_(searches), notices_(notices) {}

// Replaces whatever form is open. A name, even an empty one, means that the form has a name field;
// no value means that it has none.
void PlaylistDialog::show(PlaylistModal modal, std::optional<std::string> name) {
    navigator_.close_palette();
    navigator_.close_shortcuts();
    // Made from the form before the next line moves it away.
    texts_ = playlist_modal_texts(modal);
    modal_ = std::move(modal);
    // The delete form shows no name field and leaves its text alone.
    if (name) set_name(qt(*name));
    // Sent after the name is set, so a view that opens on it finds the right text.
    emit changed();
    emit focus_requested(name.has_value());
}

void PlaylistDialog::open_new(std::vector<std::string> track_ids, std::optional<std::string> label) {
    // Without a label this is an empty string and not a missing one, so the field opens empty and
    // takes the focus.
    std::string name = label.value_or(std::string());
    show({PlaylistModal::New{std::move(track_ids), std::move(label)}}, std::move(name));
}

void PlaylistDialog::open_new_from_album(std::string album_id, std::string album_name) {
    // Copied first, because the form takes the album's name by move.
    std::string name = album_name;
    show({PlaylistModal::NewFromAlbum{std::move(album_id), std::move(album_name)}}, std::move(name));
}

void PlaylistDialog::open_rename_playlist(const QString& playlist_id, const QString& name) {
    show({PlaylistModal::RenamePlaylist{playlist_id.toStdString(), name.toStdString()}}, name.toStdString());
}

void PlaylistDialog::open_rename_search(const QString& query, const QString& name) {
    show({PlaylistModal::RenameSearch{query.toStdString(), name.toStdString()}}, name.toStdString());
}

void PlaylistDialog::open_delete_playlist(const QString& playlist_id, const QString& name, int track_count) {
    const std::string id = playlist_id.toStdString();
    // Asked before show, so a refusal leaves any open form as it was.
    if (playlists_.refuse_while_pending(id)) return;
    show({PlaylistModal::DeletePlaylist{id, name.toStdString(),
                                        static_cast<std::uint32_t>(std::max(track_count, 0))}},
         std::nullopt);
}

// Leaves name_ alone, which suits the delete form, as it never set one. The keys go back to the
// window.
void PlaylistDialog::close_keeping_name() {
    modal_.reset();
    texts_.reset();
    emit changed();
    emit focus_requested(false);
}

void PlaylistDialog::close() {
    // When already closed, neither the name nor the signals are touched.
    if (!modal_) return;
    set_name({});
    close_keeping_name();
}

void PlaylistDialog::set_name(const QString& name) {
    // The field writes every edit back, so an unchanged name must not signal again, or the two
    // could answer each other in a loop.
    if (name_ == name) return;
    name_ = name;
    emit name_changed();
}

// The form must not refer into modal_, which the first line resets; submit passes its own copy.
void PlaylistDialog::submit_delete(const PlaylistModal::DeletePlaylist& form) {
    close_keeping_name();
    if (!playlists_.delete_playlist(form.playlist_id, form.name)) return;
    const auto* page = std::get_if<PlaylistPage>(&navigator_.current());
    // Leaves the page only if it shows the deleted playlist; any other page stays.
    if (page != nullptr && page->playlist_id == form.playlist_id) navigator_.navigate(SectionKind::Playlists);
}

void PlaylistDialog::submit() {
    if (!modal_) return;
    // A copy, because closing resets modal_ while the form is still needed.
    const PlaylistModal modal = *modal_;
    if (const auto* form = std::get_if<PlaylistModal::DeletePlaylist>(&modal.form))
        return submit_delete(*form);

    const std::string typed = name_.toStdString();
    // "  Mix " becomes "Mix", and a name of spaces alone is refused like an empty one, with the
    // dialog still open.
    const std::string name(trim(typed));
    const bool search = std::holds_alternative<PlaylistModal::RenameSearch>(modal.form);
    if (name.empty()) return notices_.show_toast(search ? "Enter a name" : "Enter a playlist name");
    // Handled before the sign-in check, so saved searches can be renamed while signed out.
    if (const auto* form = std::get_if<PlaylistModal::RenameSearch>(&modal.form)) {
        close();
        return searches_.rename_search(qt(form->query), qt(name));
    }
    // Signed out, the dialog stays with what was typed.
    if (!playlists_.signed_in()) return notices_.show_toast("Sign in to Navidrome to manage playlists");
    // Empties name_ as well, so the work below uses the trimmed copy.
    close();
    std::visit(Overloaded{
                   [&](const PlaylistModal::New& form) { playlists_.create_playlist(name, form.track_ids); },
                   [&](const PlaylistModal::NewFromAlbum& form) {
                       playlists_.create_playlist_from_album(name, form.album_id);
                   },
                   [&](const PlaylistModal::RenamePlaylist& form) {
                       playlists_.rename_playlist(form.playlist_id, name);
                   },
                   [](const auto&) {},
               },
               modal.form);
}

// This and the getters below give an empty text while the dialog is closed.
QString PlaylistDialog::kicker() const {
    return texts_ ? qt(texts_->kicker) : QString();
}

QString PlaylistDialog::heading() const {
    return texts_ ? qt(texts_->heading) : QString();
}

QString PlaylistDialog::description() const {
    return texts_ ? qt(texts_->description) : QString();
}

QString PlaylistDialog::submit_label() const {
    return texts_ ? qt(texts_->submit) : QString();
}

bool PlaylistDialog::deletes() const {
    return texts_ && texts_->deletes;
}

}  // namespace vantor
