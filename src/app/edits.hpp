#pragma once

#include "app/library_store.hpp"
#include "app/notices.hpp"
#include "app/pending_edits.hpp"
#include "app/saver.hpp"
#include "app/session.hpp"

#include <QObject>
#include <QString>

#ifndef Q_MOC_RUN
#include "server/subsonic_client.hpp"
#endif

namespace vantor {

/// The four kinds of edit, and how a list from the server takes them.
struct EditSet {
    /// The counters of the four kinds when a server list was requested.
    struct Stamps {
        std::uint64_t track_flags = 0;
        std::uint64_t track_ratings = 0;
        std::uint64_t album_flags = 0;
        std::uint64_t album_ratings = 0;
    };

    PendingEdits track_flags;
    PendingEdits track_ratings;
    PendingEdits album_flags;
    PendingEdits album_ratings;

    Stamps stamps() const;
    /// Writes the edits that lists requested at `stamps` predate into them. True when any was written.
    bool apply_to_albums(std::vector<Album>& albums, const Stamps& stamps) const;
    bool apply_to_tracks(std::vector<Track>& tracks, const Stamps& stamps) const;
};

/// Optimistic stars and ratings. An edit shows at once, laid over the library snapshot, goes to
/// the server in the background, and is rolled back when the server refuses the latest edit of
/// that id. Lists that arrive from the server later take the edits they predate. Main thread only.
class Edits : public QObject {
    Q_OBJECT

  public:
    using Stamps = EditSet::Stamps;

    Edits(Session& session, Saver& saver, LibraryStore& library, Notices& notices, QObject* parent = nullptr);

    void set_subsonic_client(std::optional<SubsonicClient> client);

    /// 0 clears the rating.
    Q_INVOKABLE void set_track_rating(const QString& track_id, int rating);
    Q_INVOKABLE void toggle_track_favourite(const QString& track_id);
    Q_INVOKABLE void set_album_rating(const QString& album_id, int rating);
    Q_INVOKABLE void toggle_album_favourite(const QString& album_id);

    /// What the views show: the library's values with the edits over them.
    std::uint8_t track_rating(std::string_view track_id) const;
    bool track_starred(std::string_view track_id) const;
    std::uint8_t album_rating(std::string_view album_id) const;
    bool album_starred(std::string_view album_id) const;

    Stamps stamps() const { return edits_.stamps(); }
    bool apply_to_albums(std::vector<Album>& albums, const Stamps& stamps) const {
        return edits_.apply_to_albums(albums, stamps);
    }
    bool apply_to_tracks(std::vector<Track>& tracks, const Stamps& stamps) const {
        return edits_.apply_to_tracks(tracks, stamps);
    }
    /// The library now shows lists requested at these stamps.
    void shown_from_albums(const Stamps& stamps);
    void shown_from_tracks(const Stamps& stamps);

    /// Forgets every edit, for a switch to another server.
    void clear();

  signals:
    /// An id's shown value changed.
    void edited(const QString& id);

  private:
    const Track* find_track(std::string_view track_id) const;
    const Album* find_album(std::string_view album_id) const;
    void send(std::function<std::optional<std::string>(const SubsonicClient&)> call,
              std::function<void(bool ok, const std::string& error)> done);
    void save_tracks_soon() { saver_.arm(Debounced::Tracks); }
    void save_albums_now();
    void answer_tracks_save();

    Session& session_;
    Saver& saver_;
    LibraryStore& library_;
    Notices& notices_;
    std::optional<SubsonicClient> client_;
    EditSet edits_;
    Stamps shown_;
};

}  // namespace vantor
