#include "server/nd_session.hpp"

#include "base/text.hpp"
#include "base/url.hpp"
#include "server/native_listing.hpp"

#include <algorithm>
#include <array>

namespace vantor {
namespace {

/// The sign-in has a client of its own, whose only bound is the 30 s of each request.
http::Client session_client() {
    return http::Client(
        {.connect_timeout = std::chrono::seconds(30), .total_timeout = std::chrono::seconds(30)});
}

std::string json_object(std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
    json::Writer writer;
    writer.begin_object();
    for (const auto& [key, value] : members) json::write_member(writer, key, value);
    writer.end_object();
    return std::move(writer).text();
}

constexpr std::string_view sign_in_path = "/auth/login";

}  // namespace

std::optional<std::string> secure_sign_in_base(std::string_view base_url, const http::Response& response) {
    // 303 sends another resource, not this one moved.
    const auto status = response.status;
    if (status != 301 && status != 302 && status != 307 && status != 308) return std::nullopt;
    const auto location = response.headers.find("Location");
    const auto from = Url::parse(fmt::format("{}{}", base_url, sign_in_path));
    auto to = location ? Url::parse(*location) : std::nullopt;
    if (!from || !to || from->scheme != "http" || to->scheme != "https" || to->host != from->host) {
        return std::nullopt;
    }
    if (!to->username.empty() || !to->password.empty() || to->query || !to->path.ends_with(sign_in_path)) {
        return std::nullopt;
    }
    to->path.resize(to->path.size() - sign_in_path.size());
    to->fragment.reset();
    return std::string(trim_end(to->text(), '/'));
}

ServerError native_status_error(std::uint16_t status) {
    if (status == 401) return ServerError::sign_in_rejected();
    // A signed-in call that is refused: the token is good, the account may not do this.
    if (status == 403) return ServerError::not_allowed();
    return ServerError::http(status);
}

void set_nd_authorization(http::Request& request, std::string value) {
    request.headers.push_back({"X-ND-Authorization", std::move(value)});
}

ServerResult<NdSession> navidrome_login(std::string_view server_url, std::string_view username,
                                        std::string_view password, std::optional<CancelFlag> cancel) {
    NdSession session{.base_url = std::string(trim_end(server_url, '/')),
                      .username = std::string(username),
                      .client = session_client()};
    http::Request request{
        .method = http::Method::Post,
        .url = fmt::format("{}{}", session.base_url, sign_in_path),
        .headers = {{"Content-Type", "application/json"}},
        .body = json_object({{"username", username}, {"password", password}}),
        .cancel = std::move(cancel),
    };
    auto response = session.client.send(request);
    // A server that takes its clients from http to https on the same host is signed in to there, the
    // same request sent again; the session then speaks only https. The client follows no redirect that
    // carries the password elsewhere, and browsers' turning a moved POST into a GET would end in 405.
    if (response) {
        if (auto secure = secure_sign_in_base(session.base_url, *response)) {
            session.base_url = *std::move(secure);
            request.url = fmt::format("{}{}", session.base_url, sign_in_path);
            response = session.client.send(request);
        }
    }
    if (!response) return fail_with(native_transfer_error(response.error()));
    if (response->status == 401 || response->status == 403) return fail_with(ServerError::sign_in_rejected());
    if (response->status == 429) {
        // Another program here used up the sign-ins the server allows; it says how long to wait.
        ServerError limited = ServerError::http(429);
        if (const auto after = response->headers.find("Retry-After"))
            limited.retry_after_s = parse_integer<std::uint32_t>(trim(*after));
        return fail_with(std::move(limited));
    }
    if (!response->succeeded()) return fail_with(native_status_error(response->status));

    constexpr std::array<std::string_view, 3> keys = {"token", "subsonicSalt", "subsonicToken"};
    std::array<std::optional<std::string>, 3> values;
    const auto read = json::read_document(response->body, [&](json::Value root) {
        if (root.kind() != json::Kind::Object) return;
        root.members([&](std::string_view key, json::Value value) {
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (key != keys[i]) continue;
                values[i].reset();
                if (value.kind() == json::Kind::String) values[i] = std::string(value.string());
            }
        });
    });
    if (!read) return fail_with(ServerError::unexpected(read.error()));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!values[i])
            return fail_with(ServerError::unexpected(fmt::format("login response has no {}", keys[i])));
    }
    session.token = std::move(*values[0]);
    session.subsonic_salt = std::move(*values[1]);
    session.subsonic_token = std::move(*values[2]);
    return session;
}

NdSession NdSession::resume(const Credentials& credentials) {
    return {.base_url = credentials.base_url,
            .token = credentials.token,
            .username = credentials.username,
            .subsonic_salt = credentials.subsonic_salt,
            .subsonic_token = credentials.subsonic_token,
            .client = session_client()};
}

void NdSession::refresh_token(const http::Response& response) {
    if (const auto value = response.headers.find("X-ND-Authorization")) {
        if (auto refreshed = refreshed_token(*value)) token = std::move(*refreshed);
    }
}

namespace {

// The id is one path segment, whatever it holds; no encoding makes "." or ".." one.
bool usable_playlist_id(std::string_view id) {
    return !id.empty() && id != "." && id != "..";
}

/// A native playlist row: "id" is the row's position, written as text, and "mediaFileId" its song.
struct NativePlaylistRow {
    std::string id;
    std::string mediaFileId;
    bool missing = false;
};

constexpr auto json_fields(json::Tag<NativePlaylistRow>) {
    return json::fields("NativePlaylistRow", json::required("id", &NativePlaylistRow::id),
                        json::required("mediaFileId", &NativePlaylistRow::mediaFileId),
                        json::defaulted("missing", &NativePlaylistRow::missing));
}

/// A playlist of the native listing, as far as its rules go: a smart playlist's name at least one
/// condition under "all" or "any"; another's are null.
struct NativePlaylist {
    std::string id;
    bool smart = false;
};

struct RulesGiven {
    static void read(json::Value value, bool& smart) {
        smart = false;
        if (value.kind() != json::Kind::Object) return value.skip();
        value.members([&](std::string_view key, json::Value member) {
            if ((key != "all" && key != "any") || member.kind() != json::Kind::Array) return member.skip();
            member.elements([&](json::Value condition) {
                smart = smart || condition.kind() != json::Kind::Null;
                condition.skip();
            });
        });
    }
};

constexpr auto json_fields(json::Tag<NativePlaylist>) {
    return json::fields("NativePlaylist", json::required("id", &NativePlaylist::id),
                        json::defaulted("rules", &NativePlaylist::smart).with<RulesGiven>());
}

}  // namespace

template <class Record>
ServerResult<Record> NdSession::read_signed(std::string url) {
    http::Request request{.url = std::move(url)};
    set_nd_authorization(request, "Bearer " + token);
    auto response = client.send(request);
    if (!response) return fail_with(native_transfer_error(response.error()));
    if (!response->succeeded()) return fail_with(native_status_error(response->status));
    refresh_token(*response);
    auto read = json::parse<Record>(response->body);
    if (!read) return fail_with(ServerError::unexpected(std::move(read.error())));
    return *std::move(read);
}

ServerResult<std::vector<std::string>> NdSession::smart_playlist_ids() {
    // The playlists have no "missing" column for the filter the song and album listings send, and
    // are few enough for one page.
    auto read = read_signed<std::vector<NativePlaylist>>(
        fmt::format("{}/api/playlist?_sort=id&_order=ASC", trim_end(base_url, '/')));
    if (!read) return fail_with(read.error());
    std::vector<std::string> ids;
    for (NativePlaylist& playlist : *read) {
        if (playlist.smart) ids.push_back(std::move(playlist.id));
    }
    return ids;
}

ServerResult<std::vector<PlaylistRow>> NdSession::playlist_rows(std::string_view playlist_id) {
    if (!usable_playlist_id(playlist_id)) return fail_with(ServerError::network("invalid playlist id"));
    auto read = read_signed<std::vector<NativePlaylistRow>>(fmt::format(
        "{}/api/playlist/{}/tracks?_sort=id&_order=ASC", base_url, encode_path_segment(playlist_id)));
    if (!read) return fail_with(read.error());
    std::vector<PlaylistRow> rows;
    rows.reserve(read->size());
    for (NativePlaylistRow& row : *read) {
        const auto position = parse_integer<std::uint64_t>(row.id);
        if (!position || *position == 0)
            return fail_with(
                ServerError::unexpected(fmt::format("playlist row without a position: {}", row.id)));
        rows.push_back({*position, std::move(row.mediaFileId), row.missing});
    }
    std::ranges::stable_sort(rows, {}, &PlaylistRow::position);
    return rows;
}

namespace {

/// Whether a playlist edit was turned down: up to 0.63.2 the delete sends the refusal as an internal
/// error with the refusal's text, "permission denied" before 0.61 and "not authorized" since; newer
/// servers answer 409 where the tracks are the server's own (a smart or a synced playlist).
bool edit_refused(const http::Response& response) {
    if (response.status == 409) return true;
    if (response.status != 500) return false;
    return response.body.find("permission denied") != std::string::npos ||
           response.body.find("not authorized") != std::string::npos;
}

}  // namespace

ServerResult<void> NdSession::send_edit(http::Request& request) {
    set_nd_authorization(request, "Bearer " + token);
    const auto response = client.send(request);
    if (!response) return fail_with(network_error(response.error()));
    if (edit_refused(*response)) return fail_with(ServerError::not_allowed());
    if (!response->succeeded()) return fail_with(native_status_error(response->status));
    refresh_token(*response);
    return {};
}

ServerResult<void> NdSession::remove_playlist_row(std::string_view playlist_id, std::uint64_t position) {
    if (!usable_playlist_id(playlist_id)) return fail_with(ServerError::network("invalid playlist id"));
    http::Request request{.method = http::Method::Delete,
                          .url = fmt::format("{}/api/playlist/{}/tracks?id={}", trim_end(base_url, '/'),
                                             encode_path_segment(playlist_id), position)};
    return send_edit(request);
}

ServerResult<void> NdSession::move_playlist_track(std::string_view playlist_id, std::uint64_t from,
                                                  std::uint64_t to) {
    if (!usable_playlist_id(playlist_id)) return fail_with(ServerError::network("invalid playlist id"));
    http::Request request{
        .method = http::Method::Put,
        .url = fmt::format("{}/api/playlist/{}/tracks/{}", trim_end(base_url, '/'),
                           encode_path_segment(playlist_id), from),
        .headers = {{"Content-Type", "application/json"}},
        .body = json_object({{"insert_before", std::to_string(to)}}),
    };
    return send_edit(request);
}

}  // namespace vantor
