#pragma once

#include "library/album.hpp"
#include "server/native_records.hpp"

// The native listings' records turned into the library's own. Pure: never fails, touches nothing.

namespace vantor {

Album album_from_native(const NdAlbum& album);
Track track_from_native(const NdSong& song);

/// Trimmed, named participants whose key (id, else the fold key of the name) is new to this list and
/// to `already`.
std::vector<ArtistRef> artist_refs_from_participants(const std::vector<NdParticipant>& people,
                                                     const std::vector<ArtistRef>& already = {});

/// The trimmed, non-empty values of one tag, in order.
std::vector<std::string> take_tag_values(const std::map<std::string, std::vector<std::string>>& tags,
                                         std::string_view name);

/// The first of the original, the plain and the release date that says something, made more exact by
/// a later one when it holds only a year.
std::optional<std::string> choose_album_date(const NdAlbum& album);

/// The titled discs by number.
std::map<std::uint32_t, std::string> disc_titles_from_native(const std::map<std::string, std::string>& discs);

}  // namespace vantor
