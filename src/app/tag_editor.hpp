#pragma once

#include "app/appearance.hpp"
#include "app/covers.hpp"
#include "app/library_store.hpp"
#include "app/notices.hpp"
#include "app/session.hpp"
#include "app/sync.hpp"

#include <QObject>
#include <QString>

#ifndef Q_MOC_RUN
#include "app/tag_editor_read.hpp"
#include "metadata/trash.hpp"
#include "platform/file_manager.hpp"
#endif

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace vantor {

/// The tag editor of the audio files behind an album or a track: it finds the files, reads their
/// tags in the background, holds the form, and saves the changes through staged copies, then asks
/// the server to rescan and the library to sync again. At most one editor is open; while it saves,
/// it can be neither closed nor replaced. Every background result is dropped when the server
/// changed, the editor closed, or it was opened for another target meanwhile.
/// Main thread only; `wait_for_saves` may be called at quit.
class TagEditor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ is_open NOTIFY changed)
    Q_PROPERTY(bool album_edit READ album_edit NOTIFY changed)
    Q_PROPERTY(int load READ load_state NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)

  public:
    enum Load { Closed, Reading, Failed, Ready };
    Q_ENUM(Load)

    /// What one open editor holds.
    struct State {
        EditTarget target;
        /// The audio files, in track order; empty until the read succeeded.
        std::vector<std::string> files;
        /// Tracks of the album without a file.
        std::size_t skipped = 0;
        Load load = Reading;
        /// Why the files could not be read, while `Failed`.
        std::string failure;
        /// A failed cover pick or save, shown above the form.
        std::optional<std::string> message;
        /// While `Ready`. Shared, so that the state stays cheap to move.
        std::shared_ptr<EditorForm> form;
        bool saving = false;
    };

    TagEditor(Session& session, Notices& notices, LibraryStore& library, Covers& covers,
              Appearance& appearance, Sync& sync, std::shared_ptr<Trash> trash,
              std::shared_ptr<FileManager> file_manager, QObject* parent = nullptr);
    /// Waits for a running save.
    ~TagEditor() override;

    const std::optional<State>& state() const { return state_; }
    bool is_open() const { return state_.has_value(); }

    /// Opens for the target, dropping an editor that is not saving, and starts reading the files.
    /// Nothing while a save runs.
    void open_metadata_editor(EditTarget target);
    Q_INVOKABLE void open_for_album(const QString& album_id, const QString& name);
    /// An empty `album_id` is none.
    Q_INVOKABLE void open_for_track(const QString& track_id, const QString& title, const QString& album_id);

    /// Writes the changed fields; with none, says so and closes. Only while ready and not saving.
    Q_INVOKABLE void save_metadata_editor();
    /// Drops the editor and its unsaved edits, unless it is saving.
    Q_INVOKABLE void close_metadata_editor();
    /// Asks the window for an image file; the answer goes to `load_editor_cover`.
    Q_INVOKABLE void pick_editor_cover();
    /// The file chosen for the editor that `pick_editor_cover` asked for; an empty path is none.
    Q_INVOKABLE void load_editor_cover(const QString& path);
    /// Marks the cover for removal, unless it is the album folder's.
    Q_INVOKABLE void remove_editor_cover();
    /// Shows the first file in the file manager.
    Q_INVOKABLE void reveal_editor_path();
    /// The dialog's keys: Escape closes, Ctrl (Command on the Mac) with Return saves. True when
    /// the key was taken, which Escape always is.
    Q_INVOKABLE bool editor_key_down(int key, int modifiers);
    /// What the user typed into a field of the form.
    Q_INVOKABLE void set_field_text(const QString& field, const QString& text);

    /// Returns once no save is writing files. At quit.
    void wait_for_saves();

  signals:
    void changed();
    /// A new form: its inputs take their texts from it.
    void form_built();
    /// The other overlays of the window close for the editor.
    void opened();
    /// The editor went: the keyboard focus goes back to the window.
    void closed();
    /// Open the window's file chooser for a cover image.
    void cover_prompt_wanted();
    /// Decoded cover images may show an old cover.
    void covers_changed();

  private:
    QString title() const;
    QString failure() const;
    QString message() const;
    bool album_edit() const { return state_ && state_->target.is_album(); }
    int load_state() const { return state_ ? state_->load : Closed; }
    bool saving() const { return state_ && state_->saving; }

    /// The open editor, when it is for `target`.
    State* editor_for(const EditTarget& target);
    void drop_editor();
    void on_editor_values_read(const EditTarget& target, EditorRead read);
    void on_cover_loaded(const EditTarget& target, Result<CoverImage> image);
    void on_tags_saved(const EditTarget& target, Result<TagWriteOutcome> outcome, bool scan_started,
                       bool cover_changed);

    /// Saves under way, which quit waits for.
    struct RunningSaves {
        std::mutex mutex;
        std::condition_variable ended;
        int count = 0;
    };

    Session& session_;
    Notices& notices_;
    LibraryStore& library_;
    Covers& covers_;
    Appearance& appearance_;
    Sync& sync_;
    std::shared_ptr<Trash> trash_;
    std::shared_ptr<FileManager> file_manager_;
    std::optional<State> state_;
    /// The editor that the open file chooser is for.
    std::optional<EditTarget> prompt_target_;
    std::shared_ptr<RunningSaves> saves_ = std::make_shared<RunningSaves>();
    /// Set at quit: a save stops waiting for the rescan.
    CancelFlag quitting_;
};

}  // namespace vantor
