/*
 * Runs each small change of the user's as one client call and hands back a value the caller can
 * act on. Ratings and stars go through text_of, so success gives nullopt and failure the error's
 * text; a scrobble also decides whether a failed play goes into the log.
 */
#include "server/write_backs.hpp"

namespace vantor {
namespace {

WriteBackError text_of(const ServerResult<void>& outcome) {
    return outcome ? std::nullopt : std::optional(outcome.error().text());
}

}  // namespace

WriteBackError set_album_rating_task(const SubsonicClient& client, const std::string& album_id,
                                     std::uint8_t rating) {
    return text_of(client.set_rating(album_id, rating));
}

WriteBackError set_track_rating_task(const SubsonicClient& client, const std::string& track_id,
                                     std::uint8_t rating) {
    return text_of(client.set_rating(track_id, rating));
}

WriteBackError set_album_star_task(const SubsonicClient& client, const std::string& album_id, bool starred) {
    return text_of(client.call(starred ? "star" : "unstar", {{"albumId", album_id}}));
}

WriteBackError set_track_star_task(const SubsonicClient& client, const std::string& track_id, bool starred) {
    return text_of(client.call(starred ? "star" : "unstar", {{"id", track_id}}));
}

ScrobbleOutcome scrobble_task(const SubsonicClient& client, const std::string& track_id, std::uint64_t at_ms,
                              bool submission, PlayLog* later) {
    // The call carries no time; at_ms is used only when the play goes into the log.
    const auto sent =
        client.call("scrobble", {{"id", track_id}, {"submission", submission ? "true" : "false"}});
    const bool reached = sent || !server_unreached(sent.error());
    // Success, an Unexpected error, a now-playing notice and a missing log all end here, with kept
    // false and waiting 0. A notice that got no answer still reports reached as false.
    if (sent || sent.error().kind == ServerError::Unexpected || !submission || later == nullptr)
        return {.reached = reached};
    return {.kept = true, .waiting = later->record_play(track_id, at_ms), .reached = reached};
}

}  // namespace vantor
