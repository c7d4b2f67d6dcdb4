#pragma once

#include "app/notices.hpp"
#include "app/preferences.hpp"
#include "app/session.hpp"
#include "app/task_runner.hpp"
#include "base/cancel.hpp"
#include "base/files.hpp"

#include <QObject>
#include <QString>

#ifndef Q_MOC_RUN
#include "library/library_load.hpp"
#include "library/queue_item.hpp"
#endif

#include <future>
#include <memory>
#include <variant>

namespace vantor {

/// What to do with an album once its tracks have arrived.
struct PendingAlbumAction {
    enum class Kind : std::uint8_t { Play, PlayNext, Queue };
    Kind kind = Kind::Play;
    /// Play only.
    std::size_t start_index = 0;
    bool shuffle = false;

    friend bool operator==(const PendingAlbumAction&, const PendingAlbumAction&) = default;
};

/// An album's tracks as every album view reads them.
struct AlbumTracks {
    struct Unknown {};
    struct Failed {
        std::string error;
    };
    /// In album order.
    using Loaded = std::vector<Track>;
    std::variant<Unknown, Loaded, Failed> value;

    const Loaded* loaded() const { return std::get_if<Loaded>(&value); }
    bool unknown() const { return std::holds_alternative<Unknown>(value); }
};

/// The library every page shows: one immutable snapshot behind a shared pointer, built off the
/// main thread and swapped in whole. Builds run one after another, each from the one before, so
/// albums and tracks that arrive close together are both kept.
///
/// While the account has chosen one of the server's libraries, `library` holds only that one and
/// `full_library` all of them; lookups of an album's tracks and the cache saves read the full one.
/// The store also loads the tracks of single albums on demand and keeps what a play command waits
/// for until they arrive. Main thread only.
class LibraryStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(quint64 revision READ revision NOTIFY library_changed)
    Q_PROPERTY(bool filtered READ filtered NOTIFY library_changed)

  public:
    LibraryStore(Session& session, Preferences& preferences, Notices& notices, QObject* parent = nullptr);
    ~LibraryStore() override;

    /// The library in use. Never null; empty until the caches are shown.
    const std::shared_ptr<const LoadedLibrary>& library() const { return shown_; }
    /// Every library of the server, whatever the choice.
    const std::shared_ptr<const LoadedLibrary>& full_library() const { return full_; }
    /// The server's libraries, sorted by name.
    const std::vector<LibraryRef>& libraries() const { return libraries_; }
    /// Present while one library is chosen and shown.
    std::optional<std::uint32_t> selected_library() const { return selected_; }
    bool filtered() const { return selected_.has_value(); }
    /// Whether the library in use holds the album. A new snapshot closes no expanded album that
    /// it still holds.
    bool shows_album(std::string_view album_id) const {
        return shown_->library.album_by_id(album_id) != nullptr;
    }
    std::uint64_t revision() const { return revision_; }

    /// The library as the caches left it, shown at once with the account's choice of library
    /// honoured: the first library the store is given, before any build. Blocks while it cuts out
    /// the chosen library.
    void show_cached(LoadedLibrary cached);
    /// The same from the albums cache alone, while the tracks cache is still read: the tracks
    /// follow as a sync's would, and every build asked for meanwhile waits for them, so that
    /// nothing is built, saved or planned from a library that only seems to have no tracks. Tracks
    /// that arrive after a clear are dropped. `stop_reading` ends the read that fills `tracks`.
    void show_cached(LoadedLibrary albums, std::future<std::vector<Track>> tracks,
                     CancelFlag stop_reading = {});
    /// New albums from the server; the tracks shown stay, and lend the albums their artists. Albums
    /// equal to those shown change nothing.
    void install_albums(std::shared_ptr<const std::vector<Album>> albums);
    /// New tracks from the server, with the albums shown; equal ones change nothing.
    void install_tracks(std::shared_ptr<const std::vector<Track>> tracks);
    /// Drops everything, for a switch to another server.
    void clear();
    /// For a quit, which must wait for no library: ends the read of the cached tracks partway and
    /// drops every build not yet under way, so that only a build already past its tracks is still
    /// waited for. Nothing is shown from then on, and the library shown stays as it is.
    void stop_builds();

    /// All libraries (`one` false), or the one with `library_id`. A choice the server can't honour
    /// (an unknown id, or a server with a single library) shows all. The choice is kept per account.
    Q_INVOKABLE void select_library(bool one, quint32 library_id);

    /// Tracks that arrived outside the track sync lend the library their artists. Nothing is
    /// rebuilt when they name no one new.
    void merge_tracks(std::vector<Track> tracks);

    /// A play heard far enough to count, counted here as the server will count it: the track's
    /// play count grows by one, and its play time and its album's become `now_secs`. Nothing
    /// changes for a track that the library lacks.
    void count_play(std::string track_id, std::int64_t now_secs);

    /// A star or a rating the user gave, written into the library so that every filter, search and
    /// count sees it as the server now does. Unchanged fields are none; an unknown id changes nothing.
    void mark_album(std::string album_id, std::optional<bool> starred, std::optional<std::uint8_t> rating);
    void mark_track(std::string track_id, std::optional<bool> starred, std::optional<std::uint8_t> rating);

    /// The tracks cache is still being read: no track yet says nothing of the server's.
    bool tracks_arriving() const { return arriving_from_.has_value(); }
    /// The full track list is the server's whole list, from its cache or a sync. Until it is, a
    /// track missing from it proves nothing.
    bool tracks_complete() const {
        return complete_from_ && builds_shown_ >= *complete_from_ && !full_->tracks.tracks.empty();
    }
    /// The tracks fetched for single albums, or the texts of their failed loads.
    const StringMap<std::variant<std::vector<Track>, std::string>>& loaded_albums() const {
        return loaded_albums_;
    }
    /// Albums kept on this machine: while their loads fail, they show and play their indexed tracks.
    void use_kept_albums(std::function<bool(std::string_view album_id)> kept) {
        kept_album_ = std::move(kept);
    }

    /// From the loads first, then from the full track index.
    AlbumTracks album_tracks(std::string_view album_id) const;
    /// A track of the full index, else of an album's loaded tracks; null when neither holds it.
    const Track* known_track(std::string_view track_id) const;
    /// None for an album the full library lacks or whose tracks are not known.
    std::optional<std::vector<QueueItem>> album_queue_items(std::string_view album_id) const;
    /// Starts a load unless one is stored, one is under way, or the player is signed out. Cheap
    /// enough for every frame.
    void ensure_album_tracks(const std::string& album_id);
    /// Loads the album and runs `action` once its tracks are here; a later action replaces it.
    void load_album_tracks(const std::string& album_id, PendingAlbumAction action);
    /// Tracks fetched for an album elsewhere, stored as its load.
    void store_loaded_album(const std::string& album_id, std::vector<Track> tracks) {
        apply_album_tracks(album_id, std::move(tracks));
    }
    /// A failed album may be tried again; stored tracks stay.
    void clear_album_load_error(std::string_view album_id);
    bool album_load_pending(std::string_view album_id) const { return pending_loads_.contains(album_id); }
    /// What the server said of a track's favourite mark in the latest album load, if any.
    std::optional<bool> loaded_starred(std::string_view track_id) const;
    /// Tracks read from the server elsewhere, such as a playlist's, tell their favourite marks too.
    void note_loaded_starred(const std::vector<Track>& tracks);
    /// A sync stage or a resync made the stored loads old; loads under way still land.
    void forget_loaded_albums();

  signals:
    void library_changed();
    /// Its loaded tracks or its load error changed.
    void album_tracks_changed(const QString& album_id);
    /// The tracks a command waited for are here: play or queue them now.
    void album_action_due(const QString& album_id, vantor::PendingAlbumAction action);

  private:
    struct Views;
    struct Chain;
    /// Makes a new full library from the one before, or none when nothing changed.
    using FullBuild = std::function<std::optional<LoadedLibrary>(const LoadedLibrary&)>;
    /// What a change of one record does to the part of one library shown: the change made there
    /// too, nothing, or what only cutting the part out again shows.
    enum class PartReach : std::uint8_t { Changed, Untouched, Recut };
    /// Tells from the full library before the change how it reaches the part of a library.
    using PartCheck = std::function<PartReach(const LoadedLibrary& full, std::uint32_t library_id)>;

    /// The state after `build` with `wanted` honoured, or none when nothing changes or `stop` was
    /// set before the part shown was whole. Blocks.
    static std::optional<Views> next_views(const Views& from, const FullBuild& build,
                                           std::optional<std::uint32_t> wanted, const CancelFlag& stop,
                                           const PartCheck& part = {});
    void rebuild(FullBuild build, std::optional<std::uint32_t> wanted, bool announce_choice,
                 PartCheck part = {});
    void publish(std::uint64_t request, const Views& views, bool announce_choice);
    /// Frees a library that is no longer shown on a thread of its own, once the views that read it
    /// have let go: freeing 100,000 tracks takes tens of milliseconds.
    void retire(std::shared_ptr<const LoadedLibrary> full, std::shared_ptr<const LoadedLibrary> shown);
    std::optional<std::uint32_t> wanted_library() const;
    void remember_choice(std::optional<std::uint32_t> chosen);
    void apply_album_tracks(const std::string& album_id, ServerResult<std::vector<Track>> result);

    Session& session_;
    Preferences& preferences_;
    Notices& notices_;
    std::shared_ptr<Chain> chain_;
    std::shared_ptr<const LoadedLibrary> full_ = std::make_shared<const LoadedLibrary>();
    std::shared_ptr<const LoadedLibrary> shown_ = full_;
    std::vector<LibraryRef> libraries_;
    std::optional<std::uint32_t> selected_;
    std::uint64_t revision_ = 0;
    std::uint64_t builds_requested_ = 0;
    /// The newest build request that reached the main thread.
    std::uint64_t builds_shown_ = 0;

    StringMap<std::variant<std::vector<Track>, std::string>> loaded_albums_;
    StringSet pending_loads_;
    std::optional<std::pair<std::string, PendingAlbumAction>> pending_action_;
    StringMap<bool> loaded_starred_;
    /// The build from which the full track list is the server's whole list.
    std::optional<std::uint64_t> complete_from_;
    /// The build that brings the cached tracks, until it is shown.
    std::optional<std::uint64_t> arriving_from_;
    std::function<bool(std::string_view)> kept_album_;
    /// Ends the read of the cached tracks that the first build waits for.
    CancelFlag stop_reading_tracks_;

    /// One thread: the builds run in the order asked.
    TaskRunner builder_{1};
    /// Where the libraries that are no longer shown are freed.
    TaskRunner retirer_{1};
};

/// The part of `full` that belongs to one library, with its own indexes and shelves. Blocks.
LoadedLibrary library_part(const LoadedLibrary& full, std::uint32_t library_id);
/// The same, given up once `stop` is set: nothing built in part is given.
std::optional<LoadedLibrary> library_part(const LoadedLibrary& full, std::uint32_t library_id,
                                          const CancelFlag& stop);

}  // namespace vantor
