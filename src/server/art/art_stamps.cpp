/*
 * Turns what each album's record says of its art into a text stamp, keeps the stamps as JSON, and
 * compares two sets of them. A leading '#' marks a stamp made from a hash or a stated absence;
 * `vouched_art` goes by that mark alone, so it and `art_stamp` must change together.
 */
#include "server/art/art_stamps.hpp"

#include "base/paths.hpp"

namespace vantor {

std::string art_stamp(const NdAlbum& album) {
    // The image's own hash, where the server sends one, tells every change and only those.
    if (!album.imageHash.empty() || album.imageAbsent) return fmt::format("#{}", album.imageHash);
    return fmt::format("{}\n{}\n{}", album.updatedAt, album.embedArtPath, album.imageFiles);
}

Path art_stamps_path() {
    return home_folder() / "Library/Caches/vantor/art-stamps.json";
}

ArtStamps read_art_stamps(const Path& path) {
    const auto text = read_file(path);
    if (!text) return {};
    auto stamps = json::parse<ArtStamps>(*text);
    return stamps ? *std::move(stamps) : ArtStamps{};
}

Result<void> write_art_stamps(const Path& path, const ArtStamps& stamps) {
    return save_file(path, json::to_text(stamps));
}

SyncedArt vouched_art(const ArtStamps& stamps, CoverCheck check) {
    auto vouched = std::make_shared<std::unordered_set<std::string>>();
    auto absent = std::make_shared<std::unordered_set<std::string>>();
    for (const auto& [album_id, stamp] : stamps) {
        if (!stamp.starts_with('#')) continue;
        vouched->insert(album_id);
        // A bare "#" comes from a record without a hash whose image is absent; that album lands in
        // both sets.
        if (stamp.size() == 1) absent->insert(album_id);
    }
    return {.vouched = std::move(vouched), .absent = std::move(absent), .check = check};
}

std::uint32_t cover_round(std::string_view release, const std::optional<std::string>& last_scan) {
    if (!last_scan || last_scan->empty()) return 0;
    const std::uint64_t hash = stable_hash(fmt::format("{}\n{}", release, *last_scan));
    // The remainder is at most `max_cover_round` - 2, so the round runs from 1 to
    // `max_cover_round` - 1 and never meets the 0 of an unknown scan.
    return static_cast<std::uint32_t>(1 + hash % (max_cover_round - 1));
}

std::vector<std::string> changed_art(const ArtStamps& before, const ArtStamps& now) {
    std::vector<std::string> changed;
    for (const auto& [album_id, stamp] : now) {
        const auto known = before.find(album_id);
        if (known != before.end() && known->second != stamp) changed.push_back(album_id);
    }
    return changed;
}

}  // namespace vantor
