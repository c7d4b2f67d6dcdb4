/*
 * Brings a Navidrome library into the local caches and hands back what a sync learned. An album
 * pass signs in or borrows a kept session, checks the server's release, converts the native
 * listing page by page, and ends in finish_album_pass, which writes the cache and the art stamps
 * before it reads the playlists. Tracks take a shorter path through sync_library_tracks.
 * Throughout, an error means failure and an empty optional means cancelled. A stop flag ends the
 * work early, while a separate drop flag decides whether a finished listing may still reach the
 * disk.
 */
#include "server/library_sync.hpp"

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/system_words.hpp"
#include "library/cache_files.hpp"
#include "server/native_conversion.hpp"
#include "server/native_listing.hpp"
#include "server/native_sessions.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace vantor {
namespace {

const std::string sign_in_failed =
    fmt::format("Sign-in failed. Check the {} entry 'vantor'", system_words::password_store);

LibrarySyncOutcome failed(std::string text, ServerError::Kind kind) {
    return {LibrarySyncOutcome::Failed{.text = std::move(text), .kind = kind}};
}

// Also records whether the server was unreached, which the overload above leaves at its default.
LibrarySyncOutcome failed(const ServerError& error) {
    return {LibrarySyncOutcome::Failed{
        .text = album_pass_failure_text(error), .unreached = server_unreached(error), .kind = error.kind}};
}

LibrarySyncOutcome cancelled() {
    return {LibrarySyncOutcome::Cancelled{}};
}

// Common end of both album passes. An empty `albums` is a listing that was cut short, and nothing
// is written for it. The steps run from the cache to the stamps to the playlists, with a look at
// the stop flag between them, so a late stop keeps what was already written.
LibrarySyncOutcome finish_album_pass(NdSession session, std::optional<std::vector<Album>> albums,
                                     const ArtStamps& art, CoverCheck check, std::uint32_t round,
                                     const SyncCancel& cancel, const SyncFiles& files) {
    if (!albums || cancel.stopped()) return cancelled();
    // Only the drop flag can hold this write back. A write that fails on disk is logged and the
    // pass goes on, for the albums in memory are whole.
    if (!write_cache_unless_cancelled(files.library, library_cache_text(*albums), "library cache",
                                      cancel.drop_flag())) {
        return cancelled();
    }
    if (cancel.stopped()) return cancelled();
    SyncedArt synced_art = vouched_art(art, check);
    synced_art.round = round;
    // An empty path turns the stamps off: none are read, compared or written.
    if (!files.art_stamps.empty()) {
        // Read before the write below replaces them, or there would be nothing to compare this
        // pass with.
        const ArtStamps before = read_art_stamps(files.art_stamps);
        synced_art.changed = changed_art(before, art);
        if (before != art) {
            if (auto written = write_art_stamps(files.art_stamps, art); !written)
                log_error("couldn't write {}: {}", path_text(files.art_stamps), written.error());
        }
    }

    SubsonicClient client = session.subsonic_client();
    PlaylistsRead playlists = client.read_playlists();
    // Servers from 0.60.2 mark a smart playlist "readonly" themselves; only older ones need the
    // native listing to tell one.
    if (playlists.smart_untold && playlists.list && !playlists.list->empty()) {
        // Kept as they were when the listing fails: the playlists stay as the last sync knew them.
        if (auto smart = session.smart_playlist_ids()) {
            // Marks first, since the next line moves the ids away.
            playlists.mark_smart(*smart);
            playlists.smart = *std::move(smart);
        }
    }
    if (cancel.stopped()) return cancelled();
    return {LibrarySyncOutcome::Synced{
        .albums = std::move(*albums),
        .client = std::move(client),
        .playlists = std::move(playlists),
        .session = std::move(session),
        .art = std::move(synced_art),
    }};
}

// Lists one resource and converts each record as its page arrives. The result is an error when the
// listing failed, an empty optional when it was cancelled, and otherwise the converted records in
// the order they came.
template <class Record, class Converted, class Convert>
ServerResult<std::optional<std::vector<Converted>>> fetch_converted(NdSession& session,
                                                                    std::string_view resource,
                                                                    std::uint64_t page_size,
                                                                    const CancelFlag& cancel,
                                                                    Convert convert) {
    std::vector<Converted> converted;
    const auto complete = fetch_native_listing<Record>(session, resource, page_size, cancel,
                                                       [&](std::vector<Record>&& page, std::uint64_t total) {
                                                           // Once, so that no page moves the records of those
                                                           // before it.
                                                           if (converted.empty()) converted.reserve(total);
                                                           for (const Record& record : page)
                                                               converted.push_back(convert(record));
                                                       });
    if (!complete) return fail_with(complete.error());
    // A cancel raised after the last page counts too, so a complete listing can still come back
    // empty.
    if (!*complete || cancel.cancelled()) return std::nullopt;
    return converted;
}

}  // namespace

SyncFiles SyncFiles::standard() {
    return {library_cache_path(), tracks_cache_path(), art_stamps_path()};
}

// One lock for the whole program, made on first use. The commit of a cache and the removal of the
// caches both take it, so neither can fall in the middle of the other.
std::mutex& library_cache_lock() {
    static std::mutex lock;
    return lock;
}

namespace {

/// Whether the file holds exactly `text`, read a piece at a time.
bool holds_exactly(const Path& path, std::string_view text) {
    std::error_code error;
    // The size settles most differences without reading a byte. A missing file sets the error and
    // counts as different.
    if (std::filesystem::file_size(path, error) != text.size() || error) return false;
    std::ifstream file(path, std::ios::binary);
    std::vector<char> piece(1 << 20);
    // A text of 2,621,440 bytes is compared in pieces of 1,048,576, 1,048,576 and 524,288. An
    // empty text against an empty file skips the loop and matches.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t wanted = std::min(piece.size(), text.size() - at);
        // A file that shrank since its size was taken reads short and counts as different, so it
        // is written anew.
        if (!file.read(piece.data(), static_cast<std::streamsize>(wanted))) return false;
        if (text.substr(at, wanted) != std::string_view(piece.data(), wanted)) return false;
        at += wanted;
    }
    return true;
}

}  // namespace

// Returns false only when cancelled. A failed write is logged and still returns true, so callers
// can't learn from the result whether the file landed.
bool write_cache_unless_cancelled(const Path& path, std::string_view text, std::string_view what,
                                  const CancelFlag& cancel) {
    // A sync of an unchanged library brings the very bytes the cache holds: writing them again would
    // cost the disk tens of megabytes, and tell those who watch the file of a change.
    if (holds_exactly(path, text)) return !cancel.cancelled();
    // The slow part, writing the bytes, happens before the lock is taken; only the commit needs
    // it. If the folders can't be made, nothing is staged and that error is the one logged.
    auto staged = create_folders(path.parent_path()).and_then([&] { return StagedFile::write(path, text); });
    Result<void> written = staged ? Result<void>() : fail_with(staged.error());
    {
        const std::scoped_lock lock(library_cache_lock());
        // Looked at under the lock, so that a canceller who raises the flag and then calls
        // remove_library_caches always wins: either the commit came first and its file is removed,
        // or the flag is seen here and nothing is committed.
        if (cancel.cancelled()) return false;
        if (staged) written = staged->commit();
    }
    if (!written) log_error("couldn't write {} {}: {}", what, path_text(path), written.error());
    return true;
}

// To keep a running sync from bringing the files back, raise its drop flag before calling this.
// Files already gone are no error, and the art stamps stay.
void remove_library_caches(const SyncFiles& files) {
    const std::scoped_lock lock(library_cache_lock());
    ::unlink(files.library.c_str());
    ::unlink(files.tracks.c_str());
}

// A rejected sign-in and an unsupported release have their own words; every other kind reads as a
// server that couldn't be reached.
std::string album_pass_failure_text(const ServerError& error) {
    if (error.kind == ServerError::SignInRejected) return sign_in_failed;
    if (error.kind == ServerError::Unsupported) return error.text();
    return unreached_text(error);
}

std::string unreached_text(const ServerError& error) {
    return fmt::format("Couldn't reach Navidrome: {}", error.told());
}

// The three pointers are optional outputs, and null skips the work behind each. They fill up
// before the outcome is known, so after a failure or a cancel `art` may hold the stamps of some
// pages only.
ServerResult<std::optional<std::vector<Album>>> fetch_library_albums(NdSession& session,
                                                                     const CancelFlag& cancel, ArtStamps* art,
                                                                     CoverCheck* check,
                                                                     std::uint32_t* round) {
    // Older releases lack what the records are read for: nothing of theirs is written.
    const auto release = session.subsonic_client().server_release();
    if (!release) return fail_with(release.error());
    if (auto supported = check_supported(*release); !supported) return fail_with(supported.error());
    if (check != nullptr) *check = cover_check_for(*release);
    // A scan time that can't be read gives round 0 and doesn't fail the listing.
    if (round != nullptr) {
        // Before the listing: a scan that ends meanwhile names the next round.
        const auto last_scan = session.subsonic_client().get_last_scan();
        *round = last_scan ? cover_round(release->text, *last_scan) : 0;
    }
    // Not named again: it works through its lifetime, which has to span the whole listing.
    const AlbumSharing sharing;
    return fetch_converted<NdAlbum, Album>(session, "album", album_page_size, cancel,
                                           [&](const NdAlbum& album) {
                                               if (art != nullptr) art->emplace(album.id, art_stamp(album));
                                               return album_from_native(album);
                                           });
}

ServerResult<std::optional<std::vector<Track>>> fetch_library_tracks(NdSession& session,
                                                                     const CancelFlag& cancel) {
    const TrackSharing sharing;
    return fetch_converted<NdSong, Track>(session, "song", song_page_size, cancel, track_from_native);
}

// Nothing raises `never`, so neither listing comes back empty for a cancel, and both are
// dereferenced on that ground. The album cache is written before the tracks are asked for, so it
// stays even when the track listing fails.
ServerResult<WholeLibrary> sync_whole_library(NdSession& session, const SyncFiles& files) {
    const CancelFlag never;
    auto albums = fetch_library_albums(session, never);
    if (!albums) return fail_with(albums.error());
    write_cache_unless_cancelled(files.library, library_cache_text(**albums), "library cache", never);
    auto tracks = sync_library_tracks(session, never, files);
    if (!tracks) return fail_with(tracks.error());
    return WholeLibrary{std::move(**albums), std::move(**tracks)};
}

// Signs in afresh for this one pass; the overload below borrows a session from `sessions` instead.
LibrarySyncOutcome library_sync_task(const std::string& server_url, const std::string& username,
                                     PasswordLookup password, const SyncCancel& cancel,
                                     const SyncFiles& files) {
    if (cancel.stopped()) return cancelled();
    const auto secret = password(username);
    // A password that can't be looked up is reported like one the server turned down, with the
    // same advice.
    if (!secret) return failed(sign_in_failed, ServerError::SignInRejected);
    auto session = navidrome_login(server_url, username, *secret, cancel.stop_flag());
    // A stop during the login also surfaces as an error, so the flag is asked first; otherwise a
    // user's own stop would be shown as a failure.
    if (!session) return cancel.stopped() ? cancelled() : failed(session.error());
    return sync_library_albums(std::move(*session), cancel, files);
}

LibrarySyncOutcome library_sync_task(NativeSessions& sessions, const std::string& server_url,
                                     const std::string& username, PasswordLookup password,
                                     const SyncCancel& cancel, const SyncFiles& files) {
    if (cancel.stopped()) return cancelled();
    // Passed on as a function, so the password is looked up only when with_native_session asks for
    // it.
    const auto secret = [&]() -> ServerResult<std::string> {
        auto read = password(username);
        if (!read) return fail_with(ServerError::sign_in_rejected());
        return *std::move(read);
    };
    std::optional<NdSession> used;
    ArtStamps art;
    CoverCheck check = CoverCheck::ByBytes;
    std::uint32_t round = 0;
    auto albums = with_native_session<std::optional<std::vector<Album>>>(
        sessions, server_url, username, secret, [&](NdSession& session) {
            // Each run starts empty: stamps left by an earlier attempt would mix with those of
            // this one.
            art.clear();
            auto listed = fetch_library_albums(session, cancel.stop_flag(), &art, &check, &round);
            // The session is only lent to this callback, while finish_album_pass needs one of its
            // own, so a second is made from the same credentials.
            used = NdSession::resume(session.credentials());
            return listed;
        });
    if (!albums) return failed(albums.error());
    // `used` is set by now, because albums can only have come from a callback that ran.
    return finish_album_pass(std::move(*used), std::move(*albums), art, check, round, cancel, files);
}

// For a caller that is already signed in; the session is taken over and returned inside a
// successful outcome.
LibrarySyncOutcome sync_library_albums(NdSession session, const SyncCancel& cancel, const SyncFiles& files) {
    if (cancel.stopped()) return cancelled();
    ArtStamps art;
    CoverCheck check = CoverCheck::ByBytes;
    std::uint32_t round = 0;
    auto albums = fetch_library_albums(session, cancel.stop_flag(), &art, &check, &round);
    if (!albums) return failed(albums.error());
    return finish_album_pass(std::move(session), std::move(*albums), art, check, round, cancel, files);
}

ServerResult<std::optional<std::vector<Track>>> sync_library_tracks(NdSession& session,
                                                                    const SyncCancel& cancel,
                                                                    const SyncFiles& files) {
    auto tracks = fetch_library_tracks(session, cancel.stop_flag());
    // Errors and cancelled listings go back unchanged, and the old track cache stays as it is.
    if (!tracks || !*tracks) return tracks;
    // A stop from here on, a quit's, still lets the cache land: the listing came whole.
    if (!write_cache_unless_cancelled(files.tracks, tracks_cache_text(**tracks), "track cache",
                                      cancel.drop_flag())) {
        // Only the drop flag leads here: the tracks came whole, but the caller no longer wants
        // them kept.
        return std::nullopt;
    }
    return tracks;
}

}  // namespace vantor
