#pragma once

#include "base/json.hpp"
#include "server/server_error.hpp"
#include "web/http/message.hpp"
#include "web/library_snapshot.hpp"

#include <span>

// The records that the API's routes share, written straight into one JSON text with their keys in a
// fixed order and every absent value as null. Each builder writes its record into `out`.

namespace vantor::web {

/// {"key", "name"} of a label, genre or release type: its fold key and its trimmed text.
void named_ref(json::Writer& out, std::string_view text);
/// {"key", "name"} of an artist: its id, else the fold key of its name.
void named_ref(json::Writer& out, const ArtistRef& artist);

void album_card(json::Writer& out, const Library& library, const Album& album);
void album_cards(json::Writer& out, const Library& library, std::span<const AlbumIndex> albums);

/// An array of {"title", "albums"} objects, one per section (browse groups, related rows).
template <class Sections>
void write_album_sections(json::Writer& out, const Library& library, const Sections& sections) {
    out.begin_array();
    for (const auto& section : sections) {
        out.begin_object();
        json::write_member(out, "title", section.title);
        out.key("albums");
        album_cards(out, library, section.albums);
        out.end_object();
    }
    out.end_array();
}
void track_row(json::Writer& out, const LibrarySnapshot& snapshot, const Track& track);
void label_card(json::Writer& out, const LabelGroup& group);
void facet_entry(json::Writer& out, const ShelfGroup& group);
void playlist_card(json::Writer& out, const PlaylistSummary& playlist);

/// A failed Subsonic call: 503 "sign in again" when the credentials were refused, else 502.
Response subsonic_error_response(const ServerError& error);
Response background_failed();
Response sign_in_again();

/// The rounded whole seconds of an album's stored duration, within 0..UINT32_MAX.
std::uint32_t whole_seconds(float seconds);

}  // namespace vantor::web
