#pragma once

#include "base/files.hpp"
#include "server/native_records.hpp"

#include <map>
#include <string>
#include <vector>

// Released servers send the placeholder for an album without art with the same ten-year cache
// lifetime as real art, so a kept cover can't tell which it is. What the album listing says of an
// album's art is kept beside the covers instead, and a cover is asked for again only when that
// changed since the sync before.

namespace vantor {

/// Album id to what its record says of its art.
using ArtStamps = std::map<std::string, std::string>;

/// The hash of the album's image where the record carries one; else its update time and image
/// fields, in one text.
std::string art_stamp(const NdAlbum& album);

/// "Library/Caches/vantor/art-stamps.json" under the home folder.
Path art_stamps_path();

/// Empty when the file is missing or unreadable.
ArtStamps read_art_stamps(const Path& path);
[[nodiscard]] Result<void> write_art_stamps(const Path& path, const ArtStamps& stamps);

/// The albums whose art may have changed: those stamped before, and differently now. An album
/// seen for the first time has no cover kept by an earlier stamp to doubt.
std::vector<std::string> changed_art(const ArtStamps& before, const ArtStamps& now);

}  // namespace vantor
