#pragma once

#include "base/cancel.hpp"
#include "base/file.hpp"
#include "library/album.hpp"
#include "server/art/art_stamps.hpp"
#include "server/nd_session.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The library sync mirrors the server's whole collection into the library caches in two passes, each
// blocking on its thread: the albums (with the sign-in and the playlists), then the songs with the
// session that the album pass ended with. A pass delivers a complete mirror or nothing: a failure
// leaves the cache files as they were.

namespace vantor {

/// Where the two passes write; the desktop's own caches by default.
struct SyncFiles {
    Path library = {};
    Path tracks = {};
    /// What the albums said of their art at the last sync; none kept when empty.
    Path art_stamps = {};

    static SyncFiles standard();
};

/// What ends a pass early, looked at at its checkpoints; a request under way is not interrupted.
/// A quit only stops a pass: a cache it is already writing still lands, so that a listing that
/// came whole is not fetched again at the next start. A pass dropped for another server, or for a
/// sync that replaces it, stops too, and no cache of its lands from then on. Copies share their
/// flags; safe from any thread.
class SyncCancel {
  public:
    SyncCancel() = default;
    /// A pass that `dropped`, once set, drops: a plain flag, as the callers without a quit hold.
    SyncCancel(CancelFlag dropped) : stopped_(dropped), dropped_(std::move(dropped)) {}

    void stop() const { stopped_.cancel(); }
    void drop() const {
        dropped_.cancel();
        stopped_.cancel();
    }
    /// Drops the pass that holds a copy, and becomes a fresh cancel for the pass that follows.
    void drop_and_renew() {
        drop();
        *this = SyncCancel();
    }
    [[nodiscard]] bool stopped() const { return stopped_.cancelled(); }
    [[nodiscard]] bool dropped() const { return dropped_.cancelled(); }

    /// Set once the pass stops, for the calls that it makes.
    const CancelFlag& stop_flag() const { return stopped_; }
    /// Set once the pass is dropped, for the saves that write what it brought.
    const CancelFlag& drop_flag() const { return dropped_; }

  private:
    CancelFlag stopped_;
    CancelFlag dropped_;
};

/// The result of the album pass.
struct LibrarySyncOutcome {
    struct Cancelled {};
    struct Failed {
        /// What the user reads as the sync's error.
        std::string text;
        /// The server gave no answer of its own: the sync is worth trying again once it answers.
        bool unreached = false;
        /// What went wrong: the sign-in refused, no answer, or an answer that couldn't be used.
        ServerError::Kind kind = ServerError::Unexpected;
    };
    struct Synced {
        std::vector<Album> albums;
        SubsonicClient client;
        /// None when the list could not be fetched: the previous one still holds.
        PlaylistsRead playlists;
        /// With the latest token, for the song pass.
        NdSession session;
        /// What the albums said of their art: the kept covers to fetch anew, and how to ask
        /// about the others.
        SyncedArt art = {};
    };

    std::variant<Cancelled, Failed, Synced> value;
};

/// The account's password, from wherever the program keeps it.
using PasswordLookup = FunctionRef<Result<std::string>(const std::string& username)>;

/// Reads the password, signs in and runs the album pass.
LibrarySyncOutcome library_sync_task(const std::string& server_url, const std::string& username,
                                     PasswordLookup password, const SyncCancel& cancel,
                                     const SyncFiles& files = SyncFiles::standard());

class NativeSessions;

/// As above with the account's kept session, which it signs in for only when there is none or the
/// server refused it; the session it ends with is kept again.
LibrarySyncOutcome library_sync_task(NativeSessions& sessions, const std::string& server_url,
                                     const std::string& username, PasswordLookup password,
                                     const SyncCancel& cancel,
                                     const SyncFiles& files = SyncFiles::standard());

/// The album pass with a session that is signed in already.
LibrarySyncOutcome sync_library_albums(NdSession session, const SyncCancel& cancel,
                                       const SyncFiles& files = SyncFiles::standard());

/// The song pass: the tracks in the server's order, none when cancelled.
ServerResult<std::optional<std::vector<Track>>> sync_library_tracks(
    NdSession& session, const SyncCancel& cancel, const SyncFiles& files = SyncFiles::standard());

/// The whole album or song listing, converted; none when cancelled. For callers that write elsewhere.
/// With `art`, what each album says of its art goes there too, with `check` how the release is
/// asked about a kept cover, and with `round` the cover round of the server as the listing began.
ServerResult<std::optional<std::vector<Album>>> fetch_library_albums(NdSession& session,
                                                                     const CancelFlag& cancel,
                                                                     ArtStamps* art = nullptr,
                                                                     CoverCheck* check = nullptr,
                                                                     std::uint32_t* round = nullptr);
ServerResult<std::optional<std::vector<Track>>> fetch_library_tracks(NdSession& session,
                                                                     const CancelFlag& cancel);

/// Both listings in one go, each cache written once its listing is complete: the sync of a program
/// without the desktop's two stages. A failed song listing leaves the library cache already written.
struct WholeLibrary {
    std::vector<Album> albums;
    std::vector<Track> tracks;
};
[[nodiscard]] ServerResult<WholeLibrary> sync_whole_library(NdSession& session, const SyncFiles& files);

/// Held while a sync renames a cache into place, and by whoever deletes the caches: a pass that was
/// cancelled before the deletion then never puts its file back.
std::mutex& library_cache_lock();

/// Replaces `path` with `text` unless `cancel` is set at the moment of the rename; a file that holds
/// `text` already is left as it is. False when cancelled; a failure to write is reported on standard
/// error as "couldn't write <what> <path>: <why>".
bool write_cache_unless_cancelled(const Path& path, std::string_view text, std::string_view what,
                                  const CancelFlag& cancel);

/// Deletes both caches, for a switch to another server. Cancel the running passes first.
void remove_library_caches(const SyncFiles& files = SyncFiles::standard());

/// The text of a failed album pass that the user sees.
std::string album_pass_failure_text(const ServerError& error);

/// "Couldn't reach Navidrome: …" for a call that got no usable answer (`ServerError::told`).
std::string unreached_text(const ServerError& error);

}  // namespace vantor
