#pragma once

#include "server/http/client.hpp"
#include "server/subsonic_client.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

/// One stored row of a playlist: its 1-based position, the song, and whether the song's file is
/// missing, which hides the row from the Subsonic interface.
struct PlaylistRow {
    std::uint64_t position = 0;
    std::string track_id;
    bool missing = false;

    friend bool operator==(const PlaylistRow&, const PlaylistRow&) = default;
};

/// A signed-in session of the server's native interface, with the Subsonic credentials that the
/// sign-in returned. Owned by one task at a time; the token changes as replies refresh it.
struct NdSession {
    /// What a session is without its connection: enough to go on with it later.
    struct Credentials {
        std::string base_url;
        std::string token;
        std::string username;
        std::string subsonic_salt;
        std::string subsonic_token;
    };

    /// The server URL without trailing "/".
    std::string base_url;
    /// Sent as "X-ND-Authorization: Bearer <token>".
    std::string token;
    std::string username;
    std::string subsonic_salt;
    std::string subsonic_token;
    http::Client client;

    SubsonicClient subsonic_client() const { return {base_url, username, subsonic_salt, subsonic_token}; }

    Credentials credentials() const { return {base_url, token, username, subsonic_salt, subsonic_token}; }
    /// The session again, on a connection of its own.
    static NdSession resume(const Credentials& credentials);

    /// Moves the entry at 1-based `from` so that it ends at 1-based `to`. The reply's refreshed
    /// token replaces the session's.
    [[nodiscard]] ServerResult<void> move_playlist_track(std::string_view playlist_id, std::uint64_t from,
                                                         std::uint64_t to);

    /// Deletes the stored row at 1-based `position`, by the native interface, which counts every
    /// stored row on every release and leaves the others as they are.
    [[nodiscard]] ServerResult<void> remove_playlist_row(std::string_view playlist_id,
                                                         std::uint64_t position);

    /// Every stored row of a playlist in the order of its positions, rows whose files are missing
    /// included, which the Subsonic interface hides but still counts and edits by position.
    [[nodiscard]] ServerResult<std::vector<PlaylistRow>> playlist_rows(std::string_view playlist_id);

    /// The ids of the smart playlists the account sees, from the native listing, whose records carry
    /// the rules that fill them; the Subsonic replies of releases before 0.60.2 tell nothing of it.
    [[nodiscard]] ServerResult<std::vector<std::string>> smart_playlist_ids();

    /// Takes the refreshed token of a signed-in reply.
    void refresh_token(const http::Response& response);

  private:
    /// Sends a signed-in GET and reads its answer as `Record`.
    template <class Record>
    [[nodiscard]] ServerResult<Record> read_signed(std::string url);

    /// Sends a signed-in edit whose answer has no body we read.
    [[nodiscard]] ServerResult<void> send_edit(http::Request& request);
};

/// Signs in at "/auth/login". The password goes into the request body only: it is kept nowhere and
/// appears in no error. 401 and 403 are SignInRejected. A `cancel` set meanwhile ends the request.
/// A sign-in over http that the server moves to https on the same host is sent there once more,
/// and the session's `base_url` is then the https one.
[[nodiscard]] ServerResult<NdSession> navidrome_login(std::string_view server_url, std::string_view username,
                                                      std::string_view password,
                                                      std::optional<CancelFlag> cancel = std::nullopt);

/// The https address to sign in at again when the answer to a sign-in at `base_url` moved it there:
/// a redirect of the sign-in itself from http to https on the same host, any port, and no other.
std::optional<std::string> secure_sign_in_base(std::string_view base_url, const http::Response& response);

/// Adds the native interface's authorisation header to a request.
void set_nd_authorization(http::Request& request, std::string value);

/// The error of a signed-in native reply's status: 401 is SignInRejected, 403 NotAllowed.
ServerError native_status_error(std::uint16_t status);

}  // namespace vantor
