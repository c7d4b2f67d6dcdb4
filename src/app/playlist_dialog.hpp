#pragma once

#include "app/navigator.hpp"
#include "app/notices.hpp"
#include "app/playlists.hpp"
#include "app/saved_searches.hpp"

#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantor {

/// The one form that the playlist dialog shows while it is open.
struct PlaylistModal {
    struct New {
        /// In order; may be empty.
        std::vector<std::string> track_ids;
        /// The name offered, and what a single track is called in the description.
        std::optional<std::string> label;
    };
    struct NewFromAlbum {
        std::string album_id;
        std::string album_name;
    };
    struct RenamePlaylist {
        std::string playlist_id;
        std::string name;
    };
    struct RenameSearch {
        std::string query;
        std::string name;
    };
    struct DeletePlaylist {
        std::string playlist_id;
        std::string name;
        std::uint32_t track_count = 0;
    };
    std::variant<New, NewFromAlbum, RenamePlaylist, RenameSearch, DeletePlaylist> form;
};

/// What the dialog says for a form.
struct PlaylistModalTexts {
    std::string kicker;
    std::string heading;
    std::string description;
    std::string submit;
    /// The delete form: no name field, the danger colour, and the trash icon.
    bool deletes = false;
};
PlaylistModalTexts playlist_modal_texts(const PlaylistModal& modal);

/// The small dialog of the edits that need a name or a confirmation: a new playlist (from tracks
/// or an album), renaming a playlist or a saved search, deleting a playlist. An opener replaces
/// whatever form is open; a submit that passes its checks closes the dialog before any server work
/// starts, and the outcome comes later as a toast. The typed name survives every refusal.
/// Main thread only.
class PlaylistDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ is_open NOTIFY changed)
    Q_PROPERTY(QString kicker READ kicker NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString submit_label READ submit_label NOTIFY changed)
    Q_PROPERTY(bool deletes READ deletes NOTIFY changed)
    /// The name field's text; the field writes every edit back.
    Q_PROPERTY(QString name READ name WRITE set_name NOTIFY name_changed)

  public:
    PlaylistDialog(Navigator& navigator, Playlists& playlists, SavedSearches& searches, Notices& notices,
                   QObject* parent = nullptr);

    bool is_open() const { return modal_.has_value(); }
    const std::optional<PlaylistModal>& modal() const { return modal_; }

    void open_new(std::vector<std::string> track_ids, std::optional<std::string> label);
    Q_INVOKABLE void open_new_playlist() { open_new({}, std::nullopt); }
    void open_new_from_album(std::string album_id, std::string album_name);
    Q_INVOKABLE void open_rename_playlist(const QString& playlist_id, const QString& name);
    Q_INVOKABLE void open_rename_search(const QString& query, const QString& name);
    /// Refused with a toast, and nothing opens, while the playlist has an edit in flight.
    Q_INVOKABLE void open_delete_playlist(const QString& playlist_id, const QString& name, int track_count);

    /// Nothing when closed.
    Q_INVOKABLE void close();
    /// Enter in the name field, or the submit button.
    Q_INVOKABLE void submit();

    QString kicker() const;
    QString heading() const;
    QString description() const;
    QString submit_label() const;
    bool deletes() const;
    QString name() const { return name_; }
    void set_name(const QString& name);

  signals:
    void changed();
    void name_changed();
    /// The name field takes the keys (true) or the window does (false).
    void focus_requested(bool name_field);

  private:
    void show(PlaylistModal modal, std::optional<std::string> name);
    void close_keeping_name();
    void submit_delete(const PlaylistModal::DeletePlaylist& form);

    Navigator& navigator_;
    Playlists& playlists_;
    SavedSearches& searches_;
    Notices& notices_;
    std::optional<PlaylistModal> modal_;
    std::optional<PlaylistModalTexts> texts_;
    QString name_;
};

}  // namespace vantor
