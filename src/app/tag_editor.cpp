/*
 * Runs the metadata editor for one album or track: it finds the files, reads their tags into a
 * form, takes a new cover and writes the changes back. `state_` exists while the editor is open,
 * and background results carry the target they were started for, so a read or a cover meant for
 * another editor is ignored. A save writes the files in the background, asks the server for a
 * scan, waits for it and then has the library synced again. Running saves are counted, so that
 * destruction can wait until their files are written.
 */
#include "app/tag_editor.hpp"

#include "base/overloaded.hpp"
#include "metadata/cover_image.hpp"
#include "metadata/staging_notes.hpp"
#include "metadata/tag_writer.hpp"

#include <thread>

namespace vantor {

namespace {

/// A cover note asks the user to look at the folder, so it stays longer than a plain toast.
constexpr std::chrono::milliseconds cover_note_lifetime{12000};

// What a save brings back to the main thread. A scan that didn't start is no failure, since the
// files are written by then.
struct SaveResult {
    Result<TagWriteOutcome> outcome;
    bool scan_started = false;
};

/// Counts one save from its start on the main thread until its files are written.
template <class Saves>
class SaveTicket {
  public:
    // Counts up under the mutex that wait_for_saves holds while it tests for zero.
    explicit SaveTicket(std::shared_ptr<Saves> saves) : saves_(std::move(saves)) {
        const std::lock_guard lock(saves_->mutex);
        ++saves_->count;
    }
    // A copy would count down a second time for a single count up.
    SaveTicket(const SaveTicket&) = delete;
    SaveTicket& operator=(const SaveTicket&) = delete;
    // Covers a task that ends or is discarded before it calls `release` itself.
    ~SaveTicket() { release(); }

    void release() {
        const std::lock_guard lock(saves_->mutex);
        // The task releases early and the destructor calls again; the second call must not lower
        // the count.
        if (std::exchange(released_, true)) return;
        --saves_->count;
        saves_->ended.notify_all();
    }

  private:
    std::shared_ptr<Saves> saves_;
    bool released_ = false;
};

/// Sleeps in short steps, so that a quit is not held up by a whole pause.
void pause_unless(const CancelFlag& cancel, std::chrono::milliseconds length) {
    constexpr std::chrono::milliseconds step{25};
    // A pause of 60 ms sleeps 25, 25 and 10 ms, so a cancel is noticed after about 25 ms at most.
    for (auto left = length; left.count() > 0 && !cancel.cancelled(); left -= step)
        std::this_thread::sleep_for(std::min(step, left));
}

}  // namespace

TagEditor::TagEditor(Session& session, Notices& notices, LibraryStore& library, Covers& covers,
                     Appearance& appearance, Sync& sync, std::shared_ptr<Trash> trash,
                     std::shared_ptr<FileManager> file_manager, QObject* parent)
    : QObject(parent),
      session_(session),
      notices_(notices),
      library_(library),
      covers_(covers),
      appearance_(appearance),
      sync_(sync),
      trash_(std::move(trash)),
      file_manager_(std::move(file_manager)) {
    // An editor of another server's files has nothing left to do.
    connect(&session_, &Session::connection_changed, this, [this] {
        // Cleared even with no editor open, since a file prompt can outlast its editor.
        prompt_target_.reset();
        // Unlike close_metadata_editor, this doesn't spare an editor that is saving. The task
        // works on its own captures and goes on.
        if (state_) drop_editor();
    });
    // A save that a kill or a crash cut short left its hidden copies beside the music.
    session_.run<std::size_t>([] { return remove_abandoned_staged_copies().size(); }, [](std::size_t) {});
}

TagEditor::~TagEditor() {
    wait_for_saves();
}

void TagEditor::open_for_album(const QString& album_id, const QString& name) {
    open_metadata_editor({EditTarget::Album{album_id.toStdString(), name.toStdString()}});
}

void TagEditor::open_for_track(const QString& track_id, const QString& title, const QString& album_id) {
    // An empty album id becomes no album, so open_metadata_editor skips the lookup by album.
    open_metadata_editor(
        {EditTarget::Track{track_id.toStdString(), title.toStdString(),
                           album_id.isEmpty() ? std::nullopt : std::optional(album_id.toStdString())}});
}

void TagEditor::open_metadata_editor(EditTarget target) {
    // An editor that is saving can't be replaced. One that is merely open can, and its unsaved
    // changes go with it.
    if (state_ && state_->saving) return;
    emit opened();
    if (appearance_.scheme_preview() >= 0) appearance_.preview_scheme(-1);

    // May stay empty when the library has no paths yet; the reading task then has the client and
    // the full track index to go by.
    KnownFiles known;
    const auto& full = library_.full_library();
    if (const auto* album = std::get_if<EditTarget::Album>(&target.value)) {
        const AlbumTracks tracks = library_.album_tracks(album->id);
        if (const auto* loaded = tracks.loaded()) known = album_files(*loaded, full->tracks);
    } else {
        const auto& track = std::get<EditTarget::Track>(target.value);
        std::optional<std::string> path;
        if (const Track* own = full->tracks.track_by_id(track.id)) path = own->path;
        // The full library's record comes first. The album's loaded list is asked only when that
        // gives no path, as before the tracks have arrived.
        if ((!path || path->empty()) && track.album_id) {
            const AlbumTracks tracks = library_.album_tracks(*track.album_id);
            if (const auto* loaded = tracks.loaded()) {
                const auto found = std::ranges::find(*loaded, track.id, &Track::id);
                if (found != loaded->end()) path = found->path;
            }
        }
        if (path && !path->empty()) known.paths.push_back(*path);
    }

    // A prompt left open by the last editor must not set a cover in this one.
    prompt_target_.reset();
    state_ = State{.target = target};
    emit changed();
    session_.run<EditorRead>(
        [known = std::move(known), target, client = session_.subsonic_client(), full] {
            return load_editor_values(known, target, client, full->tracks);
        },
        [this, target](EditorRead read) { on_editor_values_read(target, std::move(read)); });
}

// Null when the editor is closed or shows something else. The pointer leads into `state_`, so it
// must not be used after drop_editor.
TagEditor::State* TagEditor::editor_for(const EditTarget& target) {
    return state_ && state_->target == target ? &*state_ : nullptr;
}

void TagEditor::on_editor_values_read(const EditTarget& target, EditorRead read) {
    State* editor = editor_for(target);
    // Closing and reopening the same target leaves two reads under way. The first to arrive fills
    // the form, and the second must not overwrite what the user may have typed since.
    if (!editor || editor->load != Reading) return;
    std::visit(Overloaded{
                   [&](std::string& failure) {
                       editor->load = Failed;
                       editor->failure = std::move(failure);
                   },
                   [&](EditorRead::Album& album) {
                       editor->files = std::move(album.paths);
                       editor->skipped = album.skipped;
                       editor->form = std::make_shared<EditorForm>(album_form(album.merged));
                       editor->load = Ready;
                   },
                   [&](EditorRead::Track& track) {
                       editor->files = {std::move(track.path)};
                       editor->form = std::make_shared<EditorForm>(track_form(track.values));
                       editor->load = Ready;
                   },
               },
               read.value);
    emit changed();
    // Sent after `changed`, and not for a failed read, which has no form.
    if (editor->load == Ready) emit form_built();
}

void TagEditor::set_field_text(const QString& field, const QString& text) {
    if (!state_ || state_->load != Ready) return;
    const auto key = form_key_named(field.toStdString());
    if (!key) return;
    if (FormField* input = state_->form->field(*key)) input->text = text.toStdString();
}

void TagEditor::pick_editor_cover() {
    if (!state_ || state_->saving) return;
    // The prompt is answered later, perhaps after the editor has changed, so the target that asked
    // is remembered.
    prompt_target_ = state_->target;
    emit cover_prompt_wanted();
}

void TagEditor::load_editor_cover(const QString& path) {
    // Taken out at once, so that one prompt sets one cover at most. An empty path only clears the
    // target.
    auto target = std::exchange(prompt_target_, std::nullopt);
    if (!target || path.isEmpty()) return;
    session_.run<Result<CoverImage>>(
        [path = Path(path.toStdString())] { return load_cover_image(path); },
        [this, target = *target](Result<CoverImage> image) { on_cover_loaded(target, std::move(image)); });
}

void TagEditor::on_cover_loaded(const EditTarget& target, Result<CoverImage> image) {
    State* editor = editor_for(target);
    // A cover that arrives during a save is dropped, because the save has already taken its
    // changes from the form.
    if (!editor || editor->saving) return;
    if (!image) {
        editor->message = image.error();
    } else if (editor->load == Ready) {
        // The bytes are taken here before the next line moves the image into the preview; the
        // other way round they would come from a moved-from image.
        editor->form->cover_change = NewCover{image->bytes, image->mime_type};
        editor->form->cover_preview = CoverPreview{*std::move(image), true};
        editor->message.reset();
    } else {
        return;
    }
    emit changed();
}

void TagEditor::remove_editor_cover() {
    if (!state_ || state_->saving || state_->load != Ready || state_->form->cover_from_folder) return;
    state_->form->cover_preview.reset();
    state_->form->cover_change = RemoveCover{};
    state_->message.reset();
    emit changed();
}

void TagEditor::close_metadata_editor() {
    if (!state_ || state_->saving) return;
    drop_editor();
}

void TagEditor::drop_editor() {
    // Reset before the signals, so that their handlers already find no editor.
    state_.reset();
    emit changed();
    emit closed();
}

void TagEditor::reveal_editor_path() {
    // An album shows the first of its files. Before the read is done there is none, and nothing
    // happens.
    if (state_ && !state_->files.empty()) file_manager_->reveal(Path(state_->files.front()));
}

bool TagEditor::editor_key_down(int key, int modifiers) {
    if (!state_) return false;
    // Escape counts as handled even when a running save keeps the editor open.
    if (key == Qt::Key_Escape) {
        close_metadata_editor();
        return true;
    }
    // Only the Control bit is tested, so further modifiers don't prevent a save. Key_Enter is the
    // one on the keypad.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (modifiers & Qt::ControlModifier) != 0) {
        save_metadata_editor();
        return true;
    }
    return false;
}

void TagEditor::save_metadata_editor() {
    if (!state_ || state_->saving || state_->load != Ready) return;
    TagEdit edit = form_changes(*state_->form);
    if (!has_changes(edit)) {
        notices_.show_toast("No metadata changes to save");
        return close_metadata_editor();
    }
    const bool album = state_->target.is_album();
    const bool cover_changed = !std::holds_alternative<KeepCover>(edit.cover);
    // From here the user can't close the editor, open another or change the cover. A failed write
    // clears the flag again, so that the save can be repeated.
    state_->saving = true;
    state_->message.reset();
    emit changed();
    // The ticket is counted here, so that a quit right after the click still waits for it.
    auto ticket = std::make_shared<SaveTicket<RunningSaves>>(saves_);
    // The task uses only its captures, never `state_`, which the main thread may reset while it
    // runs.
    session_.run<SaveResult>(
        [files = state_->files, edit = std::move(edit), album, client = session_.subsonic_client(),
         trash = trash_, quitting = quitting_, ticket] {
            SaveResult result{write_tags(files, edit, album, *trash)};
            // No scan is asked for after a failed write or without a client.
            if (result.outcome && client) result.scan_started = client->start_scan().has_value();
            // The files are written: a quit need not wait for the server.
            ticket->release();
            // The result is held back until the wait ends, so that the resync in on_tags_saved
            // follows the scan. A quit cuts the wait short through `quitting`.
            if (result.scan_started) {
                wait_for_scan(
                    system_clock(), [&] { return client->get_scan_status().value_or(false); },
                    [&](std::chrono::milliseconds length) { pause_unless(quitting, length); }, quitting);
            }
            return result;
        },
        [this, target = state_->target, cover_changed](SaveResult result) {
            on_tags_saved(target, std::move(result.outcome), result.scan_started, cover_changed);
        });
}

void TagEditor::on_tags_saved(const EditTarget& target, Result<TagWriteOutcome> outcome, bool scan_started,
                              bool cover_changed) {
    State* editor = editor_for(target);
    if (!outcome) {
        if (!editor) return;
        // The form stays as it was, with the error beside it.
        editor->saving = false;
        editor->message = outcome.error();
        emit changed();
        return;
    }
    // What follows happens with or without an editor, since the files have changed either way.
    // `target` must not refer into `state_`, because it is still read after the drop.
    if (editor) drop_editor();
    if (const auto album_id = target.album_id(); album_id && cover_changed) {
        // Forgotten before the resync, so that a view asking again isn't given the old picture.
        covers_.forget_cover(*album_id);
        appearance_.cover_changed(*album_id);
    }
    if (cover_changed) emit covers_changed();
    library_.forget_loaded_albums();
    sync_.resync_library();
    notices_.show_toast(saved_toast(*outcome, scan_started),
                        outcome->cover_note ? cover_note_lifetime : Notices::toast_lifetime);
}

void TagEditor::wait_for_saves() {
    // Ends the pauses between scan checks; a write under way isn't stopped, and the wait below is
    // for that.
    quitting_.cancel();
    std::unique_lock lock(saves_->mutex);
    // `release` lowers the count and notifies under this mutex, so the last release can't slip in
    // between the test and the sleep.
    saves_->ended.wait(lock, [&] { return saves_->count == 0; });
}

QString TagEditor::title() const {
    return state_ ? QString::fromStdString(state_->target.name()) : QString();
}

// Why the tags couldn't be read, which leaves no form. Errors from a cover or a save go to
// `message` instead.
QString TagEditor::failure() const {
    return state_ ? QString::fromStdString(state_->failure) : QString();
}

QString TagEditor::message() const {
    return state_ && state_->message ? QString::fromStdString(*state_->message) : QString();
}

}  // namespace vantor
