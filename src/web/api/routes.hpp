/*
 * Declares the handlers of the JSON API. Those shown to call the Subsonic server are coroutines,
 * so that its blocking calls run on a pool while the request is suspended.
 */
#pragma once

#include "web/app_state.hpp"
#include "web/http/message.hpp"

// The handlers of the JSON API. Each takes the shared state and what the router captured.

namespace vantor::web {

Response api_browse(AppState& state, const Request& request);
Response api_facets(AppState& state, std::string_view kind);
Response api_shelves(AppState& state, std::string_view kind);
Response api_search(AppState& state, const Request& request);
asio::awaitable<Response> api_tracks(AppState& state, const Request& request);
asio::awaitable<Response> api_album(AppState& state, std::string id);
Response api_mix(AppState& state, const Request& request);

asio::awaitable<Response> api_playlists(AppState& state);
asio::awaitable<Response> api_playlist(AppState& state, std::string id);
asio::awaitable<Response> api_star(AppState& state, const Request& request);
asio::awaitable<Response> api_scrobble(AppState& state, const Request& request);

// Answers 202 as soon as the sync is launched; its outcome is read later through
// `api_sync_status`.
asio::awaitable<Response> api_sync_start(AppState& state);
Response api_sync_status(AppState& state);

}  // namespace vantor::web
