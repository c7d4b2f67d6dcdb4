#pragma once

#include "base/files.hpp"
#include "server/art/art_cache.hpp"
#include "server/native_records.hpp"

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

// Released servers send the placeholder for an album without art with the same ten-year cache
// lifetime as real art, so a kept cover can't tell which it is. What the album listing says of an
// album's art is kept beside the covers, and a cover is fetched anew when that changed since the sync
// before. Where the records carry the hash of the image, that tells every change; elsewhere a folder
// image put in or replaced changes nothing in them, and the kept covers are asked about after a sync.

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

/// What a sync tells of the covers kept from before it.
struct SyncedArt {
    /// The albums whose art changed since the sync before: their covers are to be fetched anew.
    std::vector<std::string> changed;
    /// The albums whose records carry the hash of their image: their kept covers stand as they are.
    std::shared_ptr<const std::unordered_set<std::string>> vouched =
        std::make_shared<const std::unordered_set<std::string>>();
    /// Those among them whose records say they have no image: there is nothing to ask for.
    std::shared_ptr<const std::unordered_set<std::string>> absent =
        std::make_shared<const std::unordered_set<std::string>>();
    /// How every other kept cover is asked whether it changed.
    CoverCheck check = CoverCheck::ByBytes;
    /// Names the server's release and its last scan as the sync found them: a kept cover asked about
    /// under this round is the server's image until either changes (`ArtCache::checked_in`). 0 when
    /// the server said no last scan, or was scanning.
    std::uint32_t round = 0;
};

/// The round of a release and the time of its last scan; 0 without one.
std::uint32_t cover_round(std::string_view release, const std::optional<std::string>& last_scan);

/// The vouched and absent albums of `stamps`, the rest of it left as it is.
SyncedArt vouched_art(const ArtStamps& stamps, CoverCheck check);

/// The albums whose art may have changed: those stamped before, and differently now. An album
/// seen for the first time has no cover kept by an earlier stamp to doubt.
std::vector<std::string> changed_art(const ArtStamps& before, const ArtStamps& now);

}  // namespace vantor
