#pragma once

#include "web/app_state.hpp"
#include "web/http/message.hpp"

#include <cstdint>
#include <variant>

namespace vantor::web {

/// The query of GET /stream/{id}: the track's file suffix as the browser knows it, and its wish
/// for conversion ("1").
struct StreamQuery {
    std::optional<std::string> suffix;
    std::optional<std::string> transcode;
};
/// The query of GET /art/{id}: the size asked for.
struct ArtQuery {
    std::optional<std::uint32_t> size;
};
/// Either record, or the 400 that refuses a repeated or unreadable parameter; others are ignored.
std::variant<StreamQuery, Response> read_stream_query(const std::optional<std::string>& query);
std::variant<ArtQuery, Response> read_art_query(const std::optional<std::string>& query);

/// GET /stream/{id}: the server's audio, relayed as it arrives, ranges and all.
asio::awaitable<Response> stream_track(AppState& state, const Request& request, std::string id);
/// GET /art/{id}?size=: a cover from the shared cache, fetched first when missing.
asio::awaitable<Response> serve_art(AppState& state, const Request& request, std::string id);

/// Asks the server about the kept covers a page showed last, as a sync ends, a few at a time;
/// returns once every answer came.
void check_shown_covers(AppState& state, const SubsonicClient& client, const SyncedArt& art,
                        const std::vector<CoverChecks::Key>& shown);

/// Whether the server must convert: asked for with transcode=1, or a format no browser plays.
bool needs_conversion(const std::optional<std::string>& suffix, const std::optional<std::string>& transcode);
/// The Subsonic error code in an error reply's first bytes, JSON or XML.
std::optional<std::uint32_t> subsonic_error_code(std::string_view body);
/// 150, 300, 600 or 1200, the nearest; ties to the smaller.
std::uint32_t snap_cover_size(std::uint32_t requested);
/// The image type of the bytes, or none.
std::optional<std::string_view> image_type(std::string_view bytes);

}  // namespace vantor::web
