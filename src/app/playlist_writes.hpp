#pragma once

#include "base/file.hpp"
#include "base/json.hpp"
#include "server/subsonic_client.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A playlist saved, or added to, with more tracks than one request carries takes several
// requests. Before the first goes out, the write is noted in `playlist-writes.json`, and each
// request the server took is noted after it; the note goes once the write ended. A note that a
// kill, a crash or a quit left is taken up at the account's next sign-in: the write is finished,
// or the user is told what the server holds.

namespace vantor {

/// One write of a playlist that takes several requests: a new one, or an add to one that exists.
struct PlaylistWrite {
    std::uint64_t id = 0;
    /// `Config::account_key` of the account it was made for.
    std::string account;
    std::string name;
    std::vector<std::string> song_ids;
    /// The server's id of the playlist: for a new one, once its first request came back.
    std::string playlist_id;
    /// How many of `song_ids`, from the first, the server is known to hold.
    std::size_t sent = 0;
    /// It adds to the playlist that `playlist_id` names, which held `before` and as many entries
    /// hidden for their missing files as `hidden`, read before the first request.
    bool adds = false;
    std::vector<std::string> before;
    std::size_t hidden = 0;

    friend bool operator==(const PlaylistWrite&, const PlaylistWrite&) = default;
};

constexpr auto json_fields(json::Tag<PlaylistWrite>) {
    using json::defaulted;
    return json::fields(
        "PlaylistWrite", defaulted("id", &PlaylistWrite::id), defaulted("account", &PlaylistWrite::account),
        defaulted("name", &PlaylistWrite::name), defaulted("song_ids", &PlaylistWrite::song_ids),
        defaulted("playlist_id", &PlaylistWrite::playlist_id), defaulted("sent", &PlaylistWrite::sent),
        defaulted("adds", &PlaylistWrite::adds), defaulted("before", &PlaylistWrite::before),
        defaulted("hidden", &PlaylistWrite::hidden));
}

Path playlist_writes_path();

/// The notes of the writes under way, kept in a file. Safe from any thread; every change is
/// written through at once.
class PlaylistWrites {
  public:
    explicit PlaylistWrites(Path path) : path_(std::move(path)) {}

    /// Notes a new playlist's write before its first request; its id for the calls below.
    std::uint64_t note(std::string account, std::string name, std::vector<std::string> song_ids);
    /// Notes any write: its `id` is given here.
    std::uint64_t note(PlaylistWrite write);
    /// The server took the requests up to `sent` ids; `playlist_id` names the playlist.
    void advance(std::uint64_t id, const std::string& playlist_id, std::size_t sent);
    /// The user was told how the write ended.
    void forget(std::uint64_t id);
    /// The writes of that account that no one has finished.
    std::vector<PlaylistWrite> pending(std::string_view account) const;

  private:
    std::vector<PlaylistWrite> read_locked() const;
    void write_locked(const std::vector<PlaylistWrite>& writes) const;

    Path path_;
    mutable std::mutex lock_;
};

/// What a write left half done asks for, given what the server holds of its playlist now.
struct WriteResume {
    /// Send `song_ids` from this one on; none when the user is to be told instead.
    std::optional<std::size_t> send_from;
    /// For the user, when nothing is sent.
    std::string told;
};

/// `held` is the playlist's entries on the server, none when it is not there. The write goes on
/// only while the server holds what the playlist held before, then the first of its tracks in
/// order, and nothing else, which is what it left.
WriteResume plan_write_resume(const PlaylistWrite& write,
                              const std::optional<std::vector<std::string>>& held);

/// Sends what the server doesn't hold yet of `write`, from `sent` on, noting each request the
/// server took: the first makes the playlist unless it is named. The new playlist's summary when
/// one was made here.
[[nodiscard]] ServerResult<std::optional<PlaylistSummary>> send_playlist_write(const SubsonicClient& client,
                                                                               PlaylistWrite& write,
                                                                               PlaylistWrites& writes);

/// How an add ended: the server holds the first `sent` of its ids, all of them unless it `failed`.
struct AddEnded {
    std::optional<ServerError> failed;
    std::size_t sent = 0;
};

/// Appends `song_ids` to the playlist. With `writes`, an add that takes several requests reads the
/// playlist first, is noted before its first request, and its note goes once it ended, unless a
/// quit cut it short: that one is left for the next sign-in. A failure part way leaves the
/// requests before it on the server, and says how many ids they carried.
[[nodiscard]] AddEnded add_noted(const SubsonicClient& client, PlaylistWrites* writes, PlaylistWrite write);

/// Finishes the account's notes on the server: each gives a text for the user. Forgets those it
/// finished or told of.
std::vector<std::string> resume_playlist_writes(const SubsonicClient& client, PlaylistWrites& writes,
                                                std::string_view account);

}  // namespace vantor
