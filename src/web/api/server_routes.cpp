/*
 * Answers the playlist, star and scrobble requests by calling the Subsonic server with the stored
 * credentials. A handler that takes a body checks it first, then looks for credentials, and only
 * then hands the call to the blocking pool and suspends. What comes back is a result within a
 * result: the outer one is empty when the job itself failed, the inner one holds the server's
 * answer or its error. A star also changes the served library, while the other calls leave it
 * alone.
 */
#include "base/json.hpp"
#include "base/text.hpp"
#include "library/track_index.hpp"
#include "web/api/records.hpp"
#include "web/api/routes.hpp"
#include "web/http/blocking.hpp"

#include <future>

namespace vantor::web {

namespace {

SubsonicClient client_of(const StoredAuth& auth) {
    return {auth.base_url, auth.username, auth.salt, auth.token};
}

Response ok() {
    return json_response(R"({"ok":true})");
}

struct StarBody {
    std::string kind;
    std::string id;
    bool starred = false;
};

// Every field is required, so a body without `starred` is refused instead of being read as the
// default false, which would remove a star.
constexpr auto json_fields(json::Tag<StarBody>) {
    return json::fields("StarBody", json::required("kind", &StarBody::kind),
                        json::required("id", &StarBody::id), json::required("starred", &StarBody::starred));
}

struct ScrobbleBody {
    std::string id;
    bool submission = false;
};

constexpr auto json_fields(json::Tag<ScrobbleBody>) {
    return json::fields("ScrobbleBody", json::required("id", &ScrobbleBody::id),
                        json::required("submission", &ScrobbleBody::submission));
}

/// The body as `T`, or the refusal: 415 without the JSON type, 400 when it is not JSON, 422 when it
/// does not fit.
template <class T>
std::variant<T, Response> read_json_body(const Request& request) {
    const auto type = request.header("content-type");
    // Parameters are cut off before the comparison: "application/json; charset=utf-8" gives
    // "application/json". Without a ';' `find` returns npos and `substr` keeps the whole value. A
    // missing header leaves the view empty, which ends in the 415.
    const std::string_view media = type ? trim(type->substr(0, type->find(';'))) : std::string_view();
    if (!equals_ignoring_ascii_case(media, "application/json")) {
        return text_response(415, "Expected request with `Content-Type: application/json`");
    }
    const std::string& body = request.http.body();
    // A first pass that only walks the text, so that broken syntax gets the 400 and sound JSON of
    // the wrong shape is left for the typed parse and its 422.
    if (!json::read_document(body, [](json::Value value) { value.skip(); }))
        return text_response(400, "Failed to parse the request body as JSON");
    auto parsed = json::parse<T>(body);
    if (!parsed) {
        return text_response(
            422, fmt::format("Failed to deserialize the JSON body into the target type: {}", parsed.error()));
    }
    return std::move(*parsed);
}

}  // namespace

asio::awaitable<Response> api_playlists(AppState& state) {
    const auto auth = state.subsonic_auth();
    // Checked before any work is posted, so a signed-out request costs no pool thread.
    if (!auth) co_return sign_in_again();
    auto playlists_on_server = [client = client_of(*auth)] { return client.get_playlists(); };
    auto listed = co_await on_pool(state.blocking(), std::move(playlists_on_server));
    if (!listed) co_return background_failed();
    if (!*listed) co_return subsonic_error_response(listed->error());
    json::Writer out;
    out.begin_array();
    for (const auto& playlist : **listed) playlist_card(out, playlist);
    out.end_array();
    co_return json_response(std::move(out).text());
}

asio::awaitable<Response> api_playlist(AppState& state, std::string id) {
    // Held for the whole request: a sync may publish another library while this coroutine is
    // suspended, and the names and rows below must come from one and the same.
    const auto snapshot = state.library();
    const auto auth = state.subsonic_auth();
    if (!auth) co_return sign_in_again();
    const SubsonicClient client = client_of(*auth);
    // Both calls run at once; the request lasts as long as the slower one.
    auto entries_started = std::make_shared<std::promise<std::optional<ServerResult<std::vector<Track>>>>>();
    // Taken before the job is posted. The job holds its own share of the promise, so it can still
    // fulfil it if this coroutine has ended.
    auto entries_future = entries_started->get_future();
    // The job is posted directly, not through `on_pool`, so its exceptions are caught here and
    // become nullopt, which is answered below as a failed background job.
    auto playlist_on_server = [client, id, entries_started] {
        try {
            entries_started->set_value(client.get_playlist(id));
        } catch (...) {
            entries_started->set_value(std::nullopt);
        }
    };
    asio::post(state.blocking(), std::move(playlist_on_server));
    auto playlists_on_server = [client] { return client.get_playlists(); };
    auto listed = co_await on_pool(state.blocking(), std::move(playlists_on_server));
    // `get()` blocks until the entries job is done, so it waits on a pool thread and not on the
    // one that runs the coroutine.
    auto wait_for_entries = [future = std::move(entries_future)]() mutable { return future.get(); };
    auto entries = co_await on_pool(state.blocking(), std::move(wait_for_entries));
    if (!listed) co_return background_failed();
    if (!*listed) co_return subsonic_error_response(listed->error());
    const auto& playlists = **listed;
    const auto summary = std::ranges::find(playlists, id, &PlaylistSummary::id);
    // The listing is judged before the entries, so an id that it lacks gets this 404 whatever the
    // server said to the request for its entries.
    if (summary == playlists.end()) co_return error_response(404, "playlist not found");
    // Three layers are opened in turn: the waiting job, the nullopt of a caught exception, and the
    // server's own result. Only past all three is `***entries` the list of tracks.
    if (!entries || !*entries) co_return background_failed();
    if (!**entries) co_return subsonic_error_response((*entries)->error());

    json::Writer out;
    out.begin_object();
    out.key("playlist");
    playlist_card(out, *summary);
    out.key("tracks");
    out.begin_array();
    // Named as the library's own pages name them, not as the Subsonic reply does.
    if (snapshot->tracks) name_as_library(***entries, *snapshot->library, *snapshot->tracks);
    for (const Track& track : ***entries) track_row(out, *snapshot, track);
    out.end_array();
    out.end_object();
    co_return json_response(std::move(out).text());
}

asio::awaitable<Response> api_star(AppState& state, const Request& request) {
    auto read = read_json_body<StarBody>(request);
    if (auto* refusal = std::get_if<Response>(&read)) co_return std::move(*refusal);
    StarBody body = std::get<StarBody>(std::move(read));
    // Refused here because everything below treats a kind other than "album" as a track.
    if (body.kind != "album" && body.kind != "track")
        co_return error_response(400, "kind must be album or track");
    const auto auth = state.subsonic_auth();
    if (!auth) co_return sign_in_again();
    const bool album = body.kind == "album";
    // The change is recorded inside the job that made the call, so a star whose client has gone
    // still reaches the library that the next request reads.
    auto star_on_server = [&state, client = client_of(*auth), body, album]() -> ServerResult<void> {
        auto called = client.call(body.starred ? "star" : "unstar", {{album ? "albumId" : "id", body.id}});
        // A refused call leaves before anything is recorded, so the library never shows a star
        // that the server did not accept.
        if (!called) return called;
        const auto kind = album ? StarOverrides::Kind::Album : StarOverrides::Kind::Track;
        // Recorded before the snapshot changes: a sync or refresh that publishes between the two
        // steps applies the override itself, whereas in the other order it could put back a
        // library without the star.
        state.record_star(kind, body.id, body.starred, unix_now());
        state.change_snapshot([&](const LibrarySnapshot& current) {
            return album ? with_album_starred(current, body.id, body.starred)
                         : with_track_starred(current, body.id, body.starred);
        });
        return {};
    };
    auto done = co_await on_pool(state.blocking(), std::move(star_on_server));
    if (!done) co_return error_response(502, "Navidrome request failed");
    if (!*done) co_return subsonic_error_response(done->error());
    co_return ok();
}

asio::awaitable<Response> api_scrobble(AppState& state, const Request& request) {
    auto read = read_json_body<ScrobbleBody>(request);
    if (auto* refusal = std::get_if<Response>(&read)) co_return std::move(*refusal);
    ScrobbleBody body = std::get<ScrobbleBody>(std::move(read));
    const auto auth = state.subsonic_auth();
    if (!auth) co_return sign_in_again();
    auto scrobble_on_server = [client = client_of(*auth), body] {
        // Subsonic parameters travel as text, so the flag is spelled out.
        return client.call("scrobble", {{"id", body.id}, {"submission", body.submission ? "true" : "false"}});
    };
    auto done = co_await on_pool(state.blocking(), std::move(scrobble_on_server));
    if (!done) co_return error_response(502, "Navidrome request failed");
    if (!*done) co_return subsonic_error_response(done->error());
    co_return ok();
}

}  // namespace vantor::web
