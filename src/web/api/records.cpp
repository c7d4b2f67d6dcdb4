/*
 * Writes library records as JSON objects and makes the few error replies that routes share. The
 * writers append to the caller's `json::Writer` and do not keep what they are given. Optional
 * values are written as null instead of being left out, so a record has the same members whatever
 * is known about it. Labels, genres, types and artists go through `named_ref`, which pairs a name
 * to show with a key to look it up by.
 */
#include "web/api/records.hpp"

#include "base/text.hpp"
#include "base/unicode.hpp"
#include "library/fold_key.hpp"

#include <cmath>

namespace vantor::web {

namespace {

/// Leading and trailing Unicode white space removed.
std::string_view trim_white_space(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        // `next_code_point` moves `next` past the character it decodes. `start` follows just when
        // that was white space, so it stops at the first character to keep.
        std::size_t next = start;
        if (!is_white_space(next_code_point(text, next))) break;
        start = next;
    }
    std::size_t end = text.size();
    while (end > start) {
        // Walks back from the last byte over UTF-8 continuation bytes (10xxxxxx) to the start of
        // the character. For a no-break space, C2 A0, it steps from A0 to C2, so both bytes are
        // cut together and a character is never split. Text that is all white space has already
        // moved `start` to the end, so this loop does not run.
        std::size_t back = end - 1;
        while (back > start && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80) --back;
        std::size_t probe = back;
        if (!is_white_space(next_code_point(text, probe))) break;
        end = back;
    }
    return text.substr(start, end - start);
}

template <class T>
void write_optional(json::Writer& out, std::string_view key, const std::optional<T>& value) {
    // The key is written in either case; a value must follow it, hence the null.
    out.key(key);
    if (value) {
        json::write(out, *value);
    } else {
        out.null();
    }
}

void write_number_or_null(json::Writer& out, std::string_view key, std::optional<float> value) {
    out.key(key);
    value ? out.number(*value) : out.null();
}

}  // namespace

void named_ref(json::Writer& out, std::string_view text) {
    out.begin_object();
    // The key is made from the untrimmed text, while the name is trimmed for show.
    json::write_member(out, "key", fold_key(text));
    json::write_member(out, "name", trim_white_space(text));
    out.end_object();
}

void named_ref(json::Writer& out, const ArtistRef& artist) {
    out.begin_object();
    // An artist's id is the firmer key; the folded name stands in when the id is empty.
    json::write_member(out, "key", artist.id.empty() ? fold_key(artist.name) : artist.id);
    json::write_member(out, "name", artist.name);
    out.end_object();
}

std::uint32_t whole_seconds(float seconds) {
    // Written as a negated test so that NaN also gives 0, along with zero and negative lengths: a
    // comparison with NaN is false.
    if (!(seconds > 0)) return 0;
    const double rounded = std::round(static_cast<double>(seconds));
    // Converting a double beyond the range of the target type is undefined, so large values and
    // infinity are held at `UINT32_MAX`. Otherwise 0.4 gives 0 and 215.5 gives 216.
    return rounded >= 4294967295.0 ? UINT32_MAX : static_cast<std::uint32_t>(rounded);
}

void album_card(json::Writer& out, const Library& library, const Album& album) {
    out.begin_object();
    json::write_member(out, "id", album.id);
    json::write_member(out, "name", album.name);
    out.key("artists");
    out.begin_array();
    // The artists come from the library's references for the album, not from the album's plain
    // artist text.
    for (const ArtistRef& artist : library.album_artist_refs(album)) named_ref(out, artist);
    out.end_array();
    out.key("labels");
    out.begin_array();
    for (const auto& label : album.labels) named_ref(out, label);
    out.end_array();
    write_optional(out, "catno", std::optional<std::string_view>(album.catalog_num));
    out.key("type");
    album.release_type ? named_ref(out, *album.release_type) : out.null();
    out.key("genres");
    out.begin_array();
    for (const auto& genre : album.genres) named_ref(out, genre);
    out.end_array();
    // The year its date shows, as the year filter, the decades and every span of years take it.
    write_optional(out, "year", shown_year(album));
    write_optional(out, "date", std::optional<std::string_view>(album.date));
    json::write_member(out, "starred", album.starred);
    json::write_member(out, "plays", album.play_count);
    json::write_member(out, "added", album.added);
    json::write_member(out, "song_count", album.song_count);
    json::write_member(out, "duration", whole_seconds(album.duration_secs));
    out.end_object();
}

void album_cards(json::Writer& out, const Library& library, std::span<const AlbumIndex> albums) {
    out.begin_array();
    for (const AlbumIndex index : albums) album_card(out, library, library.albums[index]);
    out.end_array();
}

void track_row(json::Writer& out, const LibrarySnapshot& snapshot, const Track& track) {
    const Library& library = *snapshot.library;
    // Label, catalogue number and year belong to the album, so they are looked up through its id.
    // A track without an album id, or with one the library does not know, gets null for all three.
    const Album* album = track.albumId ? library.album_by_id(*track.albumId) : nullptr;
    out.begin_object();
    json::write_member(out, "id", track.id);
    json::write_member(out, "title", track.title);
    out.key("artists");
    out.begin_array();
    for (const ArtistRef& artist : library.expand_artist_refs(track.artists, track.artist)) {
        named_ref(out, artist);
    }
    out.end_array();
    json::write_member(out, "artist", track.artist);
    json::write_member(out, "album", track.album);
    json::write_member(out, "album_id", track.albumId);
    json::write_member(out, "track", track.track);
    json::write_member(out, "disc", track.discNumber);
    json::write_member(out, "duration", track.duration);
    json::write_member(out, "suffix", track.suffix);
    // Read from the snapshot's starred set by track id, not from the track itself.
    json::write_member(out, "starred", snapshot.starred_tracks.contains(track.id));
    // A tempo of 0 is treated as unknown and written as null.
    write_optional(out, "bpm", track.bpm && *track.bpm != 0 ? track.bpm : std::nullopt);
    write_optional(out, "bit_depth", track.bitDepth);
    json::write_member(out, "sample_rate", track.samplingRate);
    json::write_member(out, "plays", track.playCount);
    out.key("label");
    // Just the album's first label is sent with a track; the album's card lists them all.
    album && !album->labels.empty() ? named_ref(out, album->labels.front()) : out.null();
    write_optional(out, "catno", album ? std::optional<std::string_view>(album->catalog_num) : std::nullopt);
    write_optional(out, "year", album ? shown_year(*album) : std::nullopt);
    out.key("rg");
    out.begin_object();
    write_number_or_null(out, "track_gain", track.replayGain.trackGain);
    write_number_or_null(out, "track_peak", track.replayGain.trackPeak);
    write_number_or_null(out, "album_gain", track.replayGain.albumGain);
    write_number_or_null(out, "album_peak", track.replayGain.albumPeak);
    out.end_object();
    out.end_object();
}

void label_card(json::Writer& out, const LabelGroup& group) {
    out.begin_object();
    json::write_member(out, "key", group.key);
    json::write_member(out, "name", group.name);
    json::write_member(out, "release_count", group.releases);
    write_optional(out, "first_year", group.first_year);
    write_optional(out, "last_year", group.last_year);
    json::write_member(out, "top_genres", group.genres);
    out.end_object();
}

void facet_entry(json::Writer& out, const ShelfGroup& group) {
    out.begin_object();
    json::write_member(out, "key", group.key);
    json::write_member(out, "name", group.name);
    json::write_member(out, "count", group.count);
    out.end_object();
}

void playlist_card(json::Writer& out, const PlaylistSummary& playlist) {
    out.begin_object();
    json::write_member(out, "id", playlist.id);
    json::write_member(out, "name", playlist.name);
    json::write_member(out, "song_count", playlist.songCount);
    json::write_member(out, "duration", playlist.duration);
    write_optional(out, "cover_art", playlist.coverArt);
    write_optional(out, "comment", playlist.comment);
    out.end_object();
}

Response subsonic_error_response(const ServerError& error) {
    // A rejected sign-in becomes a 503 that asks for a new one, other failures a 502. The server's
    // own message is not passed on.
    return error.kind == ServerError::SignInRejected ? sign_in_again()
                                                     : error_response(502, "Navidrome request failed");
}

Response background_failed() {
    return error_response(500, "background task failed");
}
Response sign_in_again() {
    return error_response(503, "sign in again");
}

}  // namespace vantor::web
