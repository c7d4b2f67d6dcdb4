// The Subsonic calls on albums, playlists, ratings and scans.

#include "base/text.hpp"
#include "server/reply_fields.hpp"
#include "server/subsonic_client.hpp"

#include <algorithm>
#include <atomic>

namespace vantor {
namespace {

/// The most song ids that one request carries.
constexpr std::size_t batch_size = playlist_ids_per_request;

struct AlbumSongs {
    std::vector<Track> song;
};

constexpr auto json_fields(json::Tag<AlbumSongs>) {
    return json::fields("AlbumSongs", json::defaulted("song", &AlbumSongs::song).with<ReplyTrackList>());
}

/// The "playlists" of a "getPlaylists" reply, each read as `Record`.
template <class Record>
struct PlaylistList {
    std::vector<Record> playlist;
};

// A template, so that one "getPlaylists" body can be read for its summaries and again as
// `ReadonlySent`, which looks only at whether "readonly" was there.
template <class Record>
constexpr auto json_fields(json::Tag<PlaylistList<Record>>) {
    return json::fields("PlaylistList", json::defaulted("playlist", &PlaylistList<Record>::playlist));
}

/// Whether a listed playlist says if its tracks are its owner's to edit: every record does from
/// 0.60.2, none before.
struct ReadonlySent {
    std::optional<bool> readonly;
};

constexpr auto json_fields(json::Tag<ReadonlySent>) {
    return json::fields("ReadonlySent", json::defaulted("readonly", &ReadonlySent::readonly));
}

/// The playlists of a "getPlaylists" reply, with another user's marked read-only, and whether
/// any record left "readonly" out.
struct ListedPlaylists {
    std::vector<PlaylistSummary> playlists;
    bool readonly_untold = false;
};

struct PlaylistDetail {
    std::vector<Track> entry;
    // Can exceed the length of `entry`, as the server also counts entries it doesn't list; a count
    // beyond 32 bits reads as none and leaves the entries usable.
    std::optional<std::uint32_t> songCount;
};

constexpr auto json_fields(json::Tag<PlaylistDetail>) {
    return json::fields("PlaylistDetail",
                        json::defaulted("entry", &PlaylistDetail::entry).with<ReplyTrackList>(),
                        json::defaulted("songCount", &PlaylistDetail::songCount)
                            .with<OutOfRangeAsAbsent<std::optional<std::uint32_t>>>());
}

struct ScanStatus {
    // Unset when the reply doesn't say, which both scan calls below take as no scan running.
    std::optional<bool> scanning;
    std::optional<std::string> lastScan;
};

constexpr auto json_fields(json::Tag<ScanStatus>) {
    return json::fields("ScanStatus", json::defaulted("scanning", &ScanStatus::scanning),
                        json::defaulted("lastScan", &ScanStatus::lastScan));
}

/// One GET of `method` and its payload under `key`.
template <class Payload>
ServerResult<std::optional<Payload>> fetch(const SubsonicClient& client, std::string_view method,
                                           const FormPairs& pairs, std::string_view key) {
    // Three outcomes reach the caller: an error from the transfer or the reply, none when a good
    // reply holds nothing under `key`, or the payload. Callers therefore test the result first and
    // the optional inside it second.
    const auto body = get_response_body(client.method_url(method, pairs));
    if (!body) return fail_with(body.error());
    return read_payload_reply<Payload>(*body, key);
}

// The name is repeated for each id, in order: ids "a" and "b" under "songId" add songId=a and
// songId=b. `pairs` comes by value, so the caller's list isn't changed.
FormPairs with_ids(FormPairs pairs, std::string_view name, std::span<const std::string> ids) {
    for (const std::string& id : ids) pairs.emplace_back(name, id);
    return pairs;
}

}  // namespace

ServerResult<ServerRelease> SubsonicClient::server_release() const {
    const auto body = get_response_body(method_url("ping"));
    if (!body) return fail_with(body.error());
    return read_server_release(*body);
}

ServerResult<void> SubsonicClient::set_rating(std::string_view id, std::uint8_t rating) const {
    return call("setRating", {{"id", std::string(id)}, {"rating", std::to_string(rating)}});
}

ServerResult<void> SubsonicClient::start_scan() const {
    return call("startScan");
}

ServerResult<bool> SubsonicClient::get_scan_status() const {
    const auto status = fetch<ScanStatus>(*this, "getScanStatus", {}, "scanStatus");
    if (!status) return fail_with(status.error());
    // A reply without "scanStatus", or one that leaves out "scanning", counts as not scanning
    // rather than as a failure.
    return *status && (*status)->scanning.value_or(false);
}

ServerResult<std::optional<std::string>> SubsonicClient::get_last_scan() const {
    auto status = fetch<ScanStatus>(*this, "getScanStatus", {}, "scanStatus");
    if (!status) return fail_with(status.error());
    // A scan under way may still change what the last one found.
    if (!*status || (*status)->scanning.value_or(false)) return std::nullopt;
    return std::move((*status)->lastScan);
}

ServerResult<std::vector<Track>> SubsonicClient::get_album(std::string_view album_id) const {
    auto album = fetch<AlbumSongs>(*this, "getAlbum", {{"id", std::string(album_id)}}, "album");
    if (!album) return fail_with(album.error());
    if (!*album) return std::vector<Track>{};
    sort_album_songs((*album)->song);
    return std::move((*album)->song);
}

namespace {

ServerResult<ListedPlaylists> list_playlists(const SubsonicClient& client) {
    const auto body = get_response_body(client.method_url("getPlaylists"));
    if (!body) return fail_with(body.error());
    auto wrap = read_payload_reply<PlaylistList<PlaylistSummary>>(*body, "playlists");
    if (!wrap) return fail_with(wrap.error());
    if (!*wrap) return ListedPlaylists{};
    ListedPlaylists listed{.playlists = std::move((*wrap)->playlist)};
    // Servers before 0.60.2 send no "readonly": another user's playlist is only told by its owner.
    for (PlaylistSummary& summary : listed.playlists) {
        // The mark is only added here, so a true that the server sent stays. A record without an
        // owner is left as read, and case is ignored: "Admin" and "admin" are one user.
        if (summary.owner && !equals_ignoring_ascii_case(*summary.owner, client.username))
            summary.readonly = true;
    }
    // The same body is parsed a second time, with no new request: the loop above has changed
    // `readonly` on some summaries, so they no longer show what was sent.
    const auto sent = read_payload_reply<PlaylistList<ReadonlySent>>(*body, "playlists");
    // Doubt counts as untold: a failed second read, a missing payload or one silent record among
    // many is enough. A list with no records gives false, as there is nothing to mark.
    listed.readonly_untold =
        !sent || !*sent || std::ranges::any_of((*sent)->playlist, [](const ReadonlySent& record) {
            return !record.readonly.has_value();
        });
    return listed;
}

}  // namespace

ServerResult<std::vector<PlaylistSummary>> SubsonicClient::get_playlists() const {
    auto listed = list_playlists(*this);
    if (!listed) return fail_with(listed.error());
    return std::move(listed->playlists);
}

PlaylistsRead SubsonicClient::read_playlists() const {
    static std::atomic<std::uint64_t> sent{0};
    // The number is taken before the request leaves, as answers may arrive in another order: reads
    // 1 and 2 can finish as 2, 1, and 2 is still the newer. The counter is static, so all clients
    // in the process draw from it, and 0 stays the mark of a `PlaylistsRead` that no read filled.
    // Relaxed ordering is enough, since the counter guards no other data.
    const std::uint64_t order = sent.fetch_add(1, std::memory_order_relaxed) + 1;
    auto listed = list_playlists(*this);
    if (!listed) return {.list = fail_with(listed.error()), .order = order};
    return {.list = std::move(listed->playlists), .order = order, .smart_untold = listed->readonly_untold};
}

// Only adds marks, so running it twice changes nothing more; after a failed read there is no list
// to mark.
void PlaylistsRead::mark_smart(const std::vector<std::string>& smart_ids) {
    if (!list) return;
    for (PlaylistSummary& summary : *list) {
        if (std::ranges::find(smart_ids, summary.id) != smart_ids.end()) summary.readonly = true;
    }
}

ServerResult<std::vector<Track>> SubsonicClient::get_playlist(std::string_view playlist_id) const {
    auto shown = get_playlist_shown(playlist_id);
    if (!shown) return fail_with(shown.error());
    return std::move(shown->entries);
}

ServerResult<ShownPlaylist> SubsonicClient::get_playlist_shown(std::string_view playlist_id) const {
    auto detail = fetch<PlaylistDetail>(*this, "getPlaylist", {{"id", std::string(playlist_id)}}, "playlist");
    if (!detail) return fail_with(detail.error());
    if (!*detail) return ShownPlaylist{};
    return ShownPlaylist{std::move((*detail)->entry), (*detail)->songCount};
}

ServerResult<void> SubsonicClient::add_to_playlist(std::string_view playlist_id,
                                                   const std::vector<std::string>& song_ids) const {
    const std::span<const std::string> ids(song_ids);
    // Batches go out one after another, which keeps the songs in the given order: 250 ids are sent
    // as 0 to 99, 100 to 199 and 200 to 249. No ids means no request and success.
    for (std::size_t start = 0; start < ids.size(); start += batch_size) {
        const auto batch = ids.subspan(start, std::min(batch_size, ids.size() - start));
        const auto added = call("updatePlaylist",
                                with_ids({{"playlistId", std::string(playlist_id)}}, "songIdToAdd", batch));
        if (!added) return added;
    }
    return {};
}

ServerResult<std::optional<PlaylistSummary>> SubsonicClient::create_playlist(
    std::string_view name, const std::vector<std::string>& song_ids) const {
    const std::span<const std::string> ids(song_ids);
    const auto first = ids.first(std::min(batch_size, ids.size()));
    auto created = fetch<PlaylistSummary>(
        *this, "createPlaylist", with_ids({{"name", std::string(name)}}, "songId", first), "playlist");
    // Up to 100 songs fit in the first request, so a missing summary is passed on as it is. With
    // more, its id is needed for the batches that follow: 250 songs leave 150, which
    // `add_to_playlist` sends in two requests.
    if (!created || ids.size() <= batch_size) return created;
    if (!*created) return fail_with(ServerError::unexpected("server did not return the new playlist's id"));

    const std::vector<std::string> rest(ids.begin() + batch_size, ids.end());
    if (auto added = add_to_playlist((*created)->id, rest); !added) {
        // A playlist with only some of its songs is worse than none.
        static_cast<void>(delete_playlist((*created)->id));
        // The delete's own outcome is dropped: the caller needs the error that stopped the songs.
        return fail_with(added.error());
    }
    return created;
}

ServerResult<void> SubsonicClient::delete_playlist(std::string_view playlist_id) const {
    return call("deletePlaylist", {{"id", std::string(playlist_id)}});
}

// `ReplyTrack` takes the place of the strict `Track` reader, so an odd rating or tag number
// doesn't cost the song.
ServerResult<std::optional<Track>> read_song_reply(std::string_view body) {
    return read_payload_reply<Track>(body, "song",
                                     [](json::Value value, Track& track) { ReplyTrack::read(value, track); });
}

}  // namespace vantor
