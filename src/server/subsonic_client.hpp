#pragma once

#include "base/url.hpp"
#include "library/track.hpp"
#include "server/http/client.hpp"
#include "server/server_version.hpp"
#include "server/subsonic_reply.hpp"

#include <string>
#include <vector>

namespace vantor {

/// The credentials of one signed-in account for the Subsonic calls. A plain value: each background
/// task takes its own copy. Salt and token are used as the sign-in returned them.
/// A playlist as "getPlaylist" shows it: the entries whose files are there, and the count of every
/// entry the server holds, hidden ones included.
struct ShownPlaylist {
    std::vector<Track> entries;
    std::optional<std::uint32_t> song_count;
};

/// The playlists as one read found them, numbered in the order the reads were sent. Of two answers,
/// the one sent later knows every change that was finished before it, so it is the one to show,
/// whichever arrives last.
struct PlaylistsRead {
    ServerResult<std::vector<PlaylistSummary>> list;
    std::uint64_t order = 0;
    /// The ids of the smart playlists, when the read asked the native listing for them: older
    /// releases mark none of them read-only, and `list` has them marked already.
    std::optional<std::vector<std::string>> smart;
    /// The records don't say which playlists are read-only, as before 0.60.2: a smart playlist of
    /// the account's own is told by the native listing alone.
    bool smart_untold = false;

    /// Marks the playlists whose ids are in `smart_ids` read-only: their tracks come from rules.
    void mark_smart(const std::vector<std::string>& smart_ids);
};

/// How many song ids one playlist request carries; more take several requests.
inline constexpr std::size_t playlist_ids_per_request = 100;

struct SubsonicClient {
    /// As configured; it may end in "/" and carry a path.
    std::string base_url;
    std::string username;
    std::string salt;
    std::string token;

    /// "<base>/rest/<method>?u=…&t=…&s=…&v=1.16.1&c=vantor&f=json" and then `pairs`, form-encoded.
    /// A base that does not make a URL gives a text that every request refuses.
    std::string method_url(std::string_view method, const FormPairs& pairs = {}) const;

    /// One call without payload: success, or why not.
    [[nodiscard]] ServerResult<void> call(std::string_view method, const FormPairs& pairs = {}) const;

    /// Which server release this is, from a "ping".
    [[nodiscard]] ServerResult<ServerRelease> server_release() const;

    // Ratings, stars and library scans.
    [[nodiscard]] ServerResult<void> set_rating(std::string_view id, std::uint8_t rating) const;
    [[nodiscard]] ServerResult<void> start_scan() const;
    /// Whether the server is scanning its library now.
    [[nodiscard]] ServerResult<bool> get_scan_status() const;
    /// When its last scan ended, as it writes the time; none while it scans, or when it says none.
    [[nodiscard]] ServerResult<std::optional<std::string>> get_last_scan() const;

    /// The album's songs in album order.
    [[nodiscard]] ServerResult<std::vector<Track>> get_album(std::string_view album_id) const;

    // Playlists.
    [[nodiscard]] ServerResult<std::vector<PlaylistSummary>> get_playlists() const;
    /// `get_playlists`, numbered as it is sent.
    [[nodiscard]] PlaylistsRead read_playlists() const;
    /// The entries in playlist order; a song may come more than once.
    [[nodiscard]] ServerResult<std::vector<Track>> get_playlist(std::string_view playlist_id) const;
    /// As `get_playlist`, with the count of entries that the server holds.
    [[nodiscard]] ServerResult<ShownPlaylist> get_playlist_shown(std::string_view playlist_id) const;
    /// Creates it with any number of songs, sent in batches. When a later batch fails, the new playlist
    /// is deleted again. The summary is the server's, which it may leave out.
    [[nodiscard]] ServerResult<std::optional<PlaylistSummary>> create_playlist(
        std::string_view name, const std::vector<std::string>& song_ids) const;
    /// Appends in batches; those before a failing batch stay on the server.
    [[nodiscard]] ServerResult<void> add_to_playlist(std::string_view playlist_id,
                                                     const std::vector<std::string>& song_ids) const;
    [[nodiscard]] ServerResult<void> delete_playlist(std::string_view playlist_id) const;

    friend bool operator==(const SubsonicClient&, const SubsonicClient&) = default;
};

/// The client that every Subsonic call of the process shares: 10 s to connect, 30 s in all.
const http::Client& shared_http_client();

/// One GET with the shared client: the whole body of a 2xx answer, else Network or Http.
[[nodiscard]] ServerResult<std::string> get_response_body(const std::string& url);

/// A transfer failure as the user sees it.
ServerError network_error(const http::Failure& failure);

/// For the native calls, a body that breaks off once the answer has begun is an unusable reply.
ServerError native_transfer_error(const http::Failure& failure);

/// A "getSong" reply: its song, none when an "ok" reply holds none, or the reply's error.
[[nodiscard]] ServerResult<std::optional<Track>> read_song_reply(std::string_view body);

/// The songs of an album in album order: by disc (none counts as 1), then numbered tracks by number
/// before the unnumbered ones, the server's order otherwise.
void sort_album_songs(std::vector<Track>& tracks);

}  // namespace vantor
