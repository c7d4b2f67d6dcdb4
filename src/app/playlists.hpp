#pragma once

#include "app/covers.hpp"
#include "app/edits.hpp"
#include "app/library_store.hpp"
#include "app/notices.hpp"
#include "app/playback.hpp"
#include "app/playlist_tasks.hpp"
#include "app/session.hpp"
#include "base/cancel.hpp"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace vantor {

/// What one playlist's tracks are as far as the player knows: the entries in playlist order
/// (a track may come more than once), or the text of the load that failed.
struct PlaylistLoad {
    std::variant<std::vector<Track>, std::string> value;

    const std::vector<Track>* loaded() const { return std::get_if<std::vector<Track>>(&value); }
    const std::string* failed() const { return std::get_if<std::string>(&value); }
};

/// What a page or a play gets for a playlist: its entries, why they couldn't be had, or nothing yet.
struct PlaylistTracks {
    struct Missing {};
    std::variant<Missing, const std::vector<Track>*, std::string> value;

    const std::vector<Track>* entries() const {
        const auto* found = std::get_if<const std::vector<Track>*>(&value);
        return found != nullptr ? *found : nullptr;
    }
    const std::string* failure() const { return std::get_if<std::string>(&value); }
    bool missing() const { return std::holds_alternative<Missing>(value); }
};

/// How a whole playlist reaches the queue.
enum class PlaylistPlay : std::uint8_t { Queue = 0, Next = 1, Play = 2 };

/// One entry of an "Add to playlist" submenu as it was when the menu opened.
struct SubmenuPlaylist {
    std::string id;
    std::string name;
};

/// The account's playlists: their summaries in the server's order, the tracks of each playlist
/// opened so far (or why their load failed), the loads in flight, and the playlists with a
/// removal, move or delete in flight, which run one at a time per playlist. Every server call runs
/// through the session's runner, whose results from an older connection are dropped; a switch to
/// another server empties everything here at once. Main thread only.
class Playlists : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signed_in READ signed_in NOTIFY summaries_changed)

  public:
    /// The kept offline copy of a playlist's tracks, when there is one.
    using KeptCopySource = std::function<std::optional<std::vector<Track>>(std::string_view playlist_id)>;
    /// The summaries of the playlists kept offline, for the index while signed out.
    using KeptSummariesSource = std::function<std::vector<PlaylistSummary>()>;
    /// Whether a playlist is kept offline.
    using KeptCheck = std::function<bool(std::string_view playlist_id)>;

    Playlists(Session& session, LibraryStore& library, Edits& edits, Covers& covers, Playback& playback,
              Notices& notices, QObject* parent = nullptr);

    // The store.
    const std::vector<PlaylistSummary>& summaries() const { return summaries_; }
    /// Replaces the list whole, as every fetch of the server's list does.
    void install_summaries(std::vector<PlaylistSummary> summaries);
    /// A read that failed, or that was sent before the one shown, leaves the list in place.
    void install_summaries_read(SummariesRead summaries);
    /// From the summaries; while signed out also from the kept offline copies.
    std::optional<PlaylistSummary> summary(std::string_view playlist_id) const;
    /// What the index lists: the summaries, or while signed out with none, the kept playlists by name.
    std::vector<PlaylistSummary> index_source() const;

    /// The stored load of a playlist, if any.
    const PlaylistLoad* load(std::string_view playlist_id) const;
    /// The stored entries, after `entries_loaded` among other times; null when none are stored.
    const std::vector<Track>* loaded_entries(std::string_view playlist_id) const;
    /// Stores a list that was read from the server, replacing what was there.
    void store_loaded(const std::string& playlist_id, std::vector<Track> entries);
    bool loading(std::string_view playlist_id) const { return loading_.contains(playlist_id); }
    bool edit_pending(std::string_view playlist_id) const { return pending_.contains(playlist_id); }

    /// The loaded entries, else the kept copy; a failed load counts only while signed in, and while
    /// signed out the kept copy stands in for it.
    PlaylistTracks playlist_tracks(std::string_view playlist_id) const;
    void set_kept_copy_source(KeptCopySource source) { kept_copy_ = std::move(source); }
    void set_kept_summaries_source(KeptSummariesSource source) { kept_summaries_ = std::move(source); }
    void set_kept_check(KeptCheck check) { kept_check_ = std::move(check); }
    bool kept(std::string_view playlist_id) const { return kept_check_ && kept_check_(playlist_id); }
    bool signed_in() const { return session_.subsonic_client().has_value(); }
    /// What the edits need of the server's own interface, for the account of now.
    NativeAccess native_access() const;

    /// Starts the page load unless the playlist is loaded, failed, loading, or the player signed out.
    void ensure_playlist_tracks(const std::string& playlist_id);
    /// Drops every stored list but those of playlists with an edit in flight, after a sync or an edit
    /// of tags: pages shown read them again.
    void forget_loaded_tracks();
    /// Navigation to a playlist whose load failed tries again.
    void forget_failed_load(std::string_view playlist_id);
    /// Another server or account: everything goes, and results still under way are dropped.
    void clear_for_switch();

    /// The whole playlist into the queue. Loads it first when its tracks are not known.
    void play_playlist(const std::string& playlist_id, bool shuffle, PlaylistPlay mode);
    Q_INVOKABLE void play_playlist(const QString& playlist_id, bool shuffle, int mode);

    /// Up to four album ids of the entries, in playlist order, for a tile of their covers.
    std::vector<std::string> cover_album_ids(std::string_view playlist_id) const;
    /// The cover files of a playlist's tile that are on disk now: those of its first albums, else its
    /// own art, which a playlist listed without any has not. The others are fetched, and
    /// `Covers::cover_ready` tells when one arrives.
    std::vector<Path> cover_paths(std::string_view playlist_id, const std::optional<std::string>& cover_art);

    // The "Add to playlist" submenus. The labels are taken when a menu opens, and a pick names the
    // playlist of that moment.
    QStringList submenu_labels();
    std::optional<SubmenuPlaylist> submenu_pick(int index) const;
    /// A pick of a tracks' submenu: -1 is "+ New playlist…", which offers `label` as the name.
    void add_from_submenu(int index, std::vector<std::string> track_ids, std::optional<std::string> label);
    /// A pick of an album's submenu: -1 is "+ New playlist with album…".
    void add_album_from_submenu(int index, const std::string& album_id, const std::string& album_name);

    // Edits. Each checks what it can at once and tells why it refuses.
    void add_tracks_to_playlist(const std::string& playlist_id, const std::string& name,
                                std::vector<std::string> track_ids);
    void add_album_to_playlist(const std::string& playlist_id, const std::string& name,
                               const std::string& album_id);
    void create_playlist(const std::string& name, std::vector<std::string> track_ids);
    void create_playlist_from_album(const std::string& name, const std::string& album_id);
    void rename_playlist(const std::string& playlist_id, const std::string& name);
    /// False when the playlist has an edit in flight (and the toast says so).
    bool delete_playlist(const std::string& playlist_id, const std::string& name);
    Q_INVOKABLE void remove_playlist_track(const QString& playlist_id, int index, const QString& track_id);
    /// Moves the entry (track id, index) in front of the entry `onto` names, or to the top without one.
    /// Takes copies: the local move replaces the list that the caller's texts may live in.
    void move_playlist_track(std::string playlist_id, std::string track_id, std::size_t index,
                             std::optional<std::pair<std::string, std::size_t>> onto);
    Q_INVOKABLE void move_playlist_track_onto(const QString& playlist_id, const QString& track_id, int index,
                                              const QString& onto_id, int onto_index);
    Q_INVOKABLE void move_playlist_track_to_top(const QString& playlist_id, const QString& track_id,
                                                int index);

    /// The index page's filter, order and shuffle seed, which outlast the page but not the program.
    struct IndexChoice {
        std::string filter;
        std::uint8_t order = 0;
        std::uint64_t seed = 0;
    };
    const IndexChoice& index_choice() const { return index_choice_; }
    void set_index_choice(IndexChoice choice) { index_choice_ = std::move(choice); }

    /// "Keep on this computer…" or its release, which the offline keeping carries out.
    Q_INVOKABLE void request_keep_offline(const QString& playlist_id) {
        emit keep_offline_requested(playlist_id);
    }

    /// Refuses with "Still saving the previous change…" while the playlist has an edit in flight.
    bool refuse_while_pending(std::string_view playlist_id);

  signals:
    void summaries_changed();
    /// A list read from the server was stored for this playlist.
    void entries_loaded(const QString& playlist_id);
    /// What `playlist_tracks` gives for this playlist may have changed; an empty id means every one.
    void tracks_changed(const QString& playlist_id);
    /// The server deleted the playlist; whatever was kept of it may go.
    void playlist_deleted(const QString& playlist_id);
    void keep_offline_requested(const QString& playlist_id);
    /// The dialog for a new playlist, with these tracks or this album.
    void new_playlist_requested(const std::vector<std::string>& track_ids,
                                const std::optional<std::string>& label);
    void new_album_playlist_requested(const std::string& album_id, const std::string& album_name);

  private:
    /// Finishes the account's playlist writes that an earlier run left half done.
    void resume_playlist_writes();
    /// Where a write of the playlist `name` that takes several requests is noted; the tasks that
    /// get it hold `writes_` too, for it may outlive this controller.
    NotedAs noted_as(const std::string& name) const;
    /// What an add names in its toasts: the tracks picked, or an album.
    enum class AddedAs { Tracks, Album };
    static std::string added_toast(AddedAs as, std::size_t count, std::string_view name);
    static std::string add_failed_toast(AddedAs as, std::string_view error);
    /// An add that failed after some of its requests went through: what the playlist holds.
    static std::string cut_short_toast(AddedAs as, const TracksAdded& added, std::string_view name);
    /// Sends the ids in batches, then reads the playlist back.
    void send_tracks(const std::string& playlist_id, const std::string& name,
                     std::vector<std::string> track_ids, AddedAs as);

    using LoadDone = std::function<void(ServerResult<std::vector<Track>>, const Edits::Stamps&)>;

    /// Marks the playlist loading and reads it; `done` runs after the mark is gone.
    void start_load(const std::string& playlist_id, LoadDone done);
    /// Entries read from the server take the favourite edits they predate, and lend their favourite
    /// marks and artists to the library.
    void absorb_entries(std::vector<Track>& entries, const Edits::Stamps& stamps);
    /// Stores the server's list and says so.
    void install_entries(const std::string& playlist_id, std::vector<Track> entries);
    void drop_load(const std::string& playlist_id);
    void apply_created(PlaylistCreated created);
    void put_load(const std::string& playlist_id, PlaylistLoad load);
    std::vector<QueueItem> queue_items(const std::vector<Track>& entries) const;
    void act_on(const std::vector<Track>& entries, bool shuffle, PlaylistPlay mode);
    std::vector<Track>* loaded_list(std::string_view playlist_id);
    void clear_pending(const std::string& playlist_id) { pending_.erase(playlist_id); }
    /// Sets the mark, or tells why it can't.
    bool mark_pending(const std::string& playlist_id);
    /// A track edit the server didn't allow marks the playlist read-only.
    void learn_refusal(const std::string& playlist_id, const ServerError& error);

    Session& session_;
    LibraryStore& library_;
    Edits& edits_;
    Covers& covers_;
    Playback& playback_;
    Notices& notices_;
    /// The notes of writes that take several requests, shared with the tasks that send them.
    std::shared_ptr<PlaylistWrites> writes_ = std::make_shared<PlaylistWrites>(playlist_writes_path());
    std::vector<PlaylistSummary> summaries_;
    /// The order of the read shown in `summaries_`.
    std::uint64_t newest_read_ = 0;
    /// The order of the read whose native listing gave `smart_ids_`.
    std::uint64_t newest_smart_read_ = 0;
    /// The smart playlists as the newest native listing found them, and those whose track edits
    /// the server refused since: read-only in every later read.
    std::vector<std::string> smart_ids_;
    std::map<std::string, PlaylistLoad, std::less<>> loads_;
    std::set<std::string, std::less<>> loading_;
    std::set<std::string, std::less<>> pending_;
    KeptCopySource kept_copy_;
    KeptSummariesSource kept_summaries_;
    KeptCheck kept_check_;
    std::vector<SubmenuPlaylist> submenu_;
    /// Cancelled by a switch to another server, which the session's generation tells too late for
    /// a move that is about to send a password.
    CancelFlag connection_;
    IndexChoice index_choice_;
    /// The kept copy handed out last, so that `playlist_tracks` can lend it.
    mutable std::map<std::string, std::vector<Track>, std::less<>> kept_lent_;
};

}  // namespace vantor
