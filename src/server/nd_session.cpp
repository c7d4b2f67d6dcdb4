#include "server/nd_session.hpp"

#include "base/text.hpp"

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

}  // namespace

ServerError native_status_error(std::uint16_t status) {
    return status == 401 || status == 403 ? ServerError::sign_in_rejected() : ServerError::http(status);
}

void set_nd_authorization(http::Request& request, std::string value) {
    request.headers.push_back({"X-ND-Authorization", std::move(value)});
}

ServerResult<NdSession> navidrome_login(std::string_view server_url, std::string_view username,
                                        std::string_view password) {
    NdSession session{.base_url = std::string(trim_end(server_url, '/')),
                      .username = std::string(username),
                      .client = session_client()};
    const auto response = session.client.send({
        .method = http::Method::Post,
        .url = session.base_url + "/auth/login",
        .headers = {{"Content-Type", "application/json"}},
        .body = json_object({{"username", username}, {"password", password}}),
    });
    if (!response) return fail_with(network_error(response.error()));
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

ServerResult<void> NdSession::move_playlist_track(std::string_view playlist_id, std::uint64_t from,
                                                  std::uint64_t to) const {
    // The id is one path segment, whatever it holds; no encoding makes "." or ".." one.
    if (playlist_id.empty() || playlist_id == "." || playlist_id == "..") {
        return fail_with(ServerError::network("invalid playlist id"));
    }
    http::Request request{
        .method = http::Method::Put,
        .url = fmt::format("{}/api/playlist/{}/tracks/{}", trim_end(base_url, '/'),
                           encode_path_segment(playlist_id), from),
        .headers = {{"Content-Type", "application/json"}},
        .body = json_object({{"insert_before", std::to_string(to)}}),
    };
    set_nd_authorization(request, "Bearer " + token);
    const auto response = client.send(request);
    if (!response) return fail_with(network_error(response.error()));
    if (!response->succeeded()) return fail_with(native_status_error(response->status));
    return {};
}

}  // namespace vantor
