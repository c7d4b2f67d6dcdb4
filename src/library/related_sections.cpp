/*
 * Finds other albums related to one album, by its artist, on its first label and with its
 * collaborators, in that order. `related_sections` passes one exclusion mask through the steps, so
 * an album claimed by an earlier section does not return in a later one. The two `_next` searches
 * walk the albums from a position and return the album count when nothing is left, which ends the
 * collecting loop.
 */
#include "base/unicode.hpp"
#include "library/fold_key.hpp"
#include "library/library.hpp"

#include <algorithm>

namespace vantor {
namespace {

constexpr std::size_t section_size = 6;

// An album with an artist id and one with only the name get different keys, even if the names
// agree.
std::string album_artist_key(const Album& album) {
    return album.artist_id.empty() ? fold_key(album.artist) : std::string(album.artist_id);
}

/// Sorts the matches, excludes them all when asked, and keeps the first six.
RelatedSection section(const Library& library, std::string title, AlbumIndices matches,
                       std::vector<bool>* excluded) {
    sort_albums_newest_first(library.albums, matches);
    // Marks the matches before the cut: of nine albums by the artist six are kept, but all nine
    // stay out of the label section.
    if (excluded != nullptr) {
        for (const AlbumIndex index : matches) (*excluded)[index] = true;
    }
    if (matches.size() > section_size) matches.resize(section_size);
    return {std::move(title), std::move(matches)};
}

}  // namespace

void sort_albums_newest_first(const AlbumList& albums, AlbumIndices& indices) {
    std::ranges::stable_sort(indices, [&](AlbumIndex a, AlbumIndex b) {
        const Album& first = albums[a];
        const Album& second = albums[b];
        // Albums without a year count as 0 and so come last; the stable sort keeps list order
        // where `added` is equal too.
        const int year_a = shown_year(first).value_or(0);
        const int year_b = shown_year(second).value_or(0);
        return year_a != year_b ? year_a > year_b : first.added > second.added;
    });
}

AlbumIndex Library::more_by_next(std::string_view key, const std::vector<bool>& excluded,
                                 AlbumIndex from) const {
    // Without this, an album with no artist would be matched with every other one that has none.
    if (key.empty()) return albums.size();
    for (AlbumIndex i = from; i < albums.size(); ++i) {
        if (!excluded[i] && album_artist_key(albums[i]) == key) return i;
    }
    return albums.size();
}

AlbumIndex Library::collaboration_next(const StringSet& keys, const std::vector<bool>& excluded,
                                       AlbumIndex from) const {
    // An album meets the keys through its listed artists or its collaborators, so a collaborator's
    // own albums count as well.
    const auto meets = [&](const Album& album) {
        const auto listed = album.listed_artist_refs();
        const auto in_keys = [&](const ArtistRef& ref) { return keys.contains(artist_key(ref)); };
        return std::ranges::any_of(listed, in_keys) || std::ranges::any_of(album.collaborators, in_keys);
    };
    for (AlbumIndex i = from; i < albums.size(); ++i) {
        if (!excluded[i] && meets(albums[i])) return i;
    }
    return albums.size();
}

std::vector<RelatedSection> Library::related_sections(std::string_view album_id) const {
    const auto page = album_index(album_id);
    if (!page) return {};
    const Album& album = albums[*page];
    std::vector<bool> excluded(albums.size(), false);
    excluded[*page] = true;

    std::vector<RelatedSection> sections;
    // `next` may be asked for the position just past the last album; it then returns the album
    // count and the loop stops.
    const auto collect = [&](auto next) {
        AlbumIndices matches;
        for (AlbumIndex i = next(0); i < albums.size(); i = next(i + 1)) matches.push_back(i);
        return matches;
    };

    const std::string target = album_artist_key(album);
    if (auto matches = collect([&](AlbumIndex from) { return more_by_next(target, excluded, from); });
        !matches.empty()) {
        sections.push_back(
            section(*this, fmt::format("MORE BY {}", to_upper(album.artist)), std::move(matches), &excluded));
    }

    // Only the first label is looked at, by its folded name.
    if (!album.labels.empty()) {
        AlbumIndices matches;
        if (const auto label = by_label->find(fold_key(album.labels.front())); label != by_label->end()) {
            std::ranges::copy_if(label->second, std::back_inserter(matches),
                                 [&](AlbumIndex i) { return !excluded[i]; });
        }
        if (!matches.empty()) {
            sections.push_back(section(*this, fmt::format("MORE ON {}", to_upper(album.labels.front())),
                                       std::move(matches), &excluded));
        }
    }

    // Empty keys are dropped, so that a credit without id or name cannot match others like it.
    StringSet collaborators;
    for (const ArtistRef& ref : album.collaborators) {
        if (std::string key = artist_key(ref); !key.empty()) collaborators.insert(std::move(key));
    }
    if (!collaborators.empty()) {
        auto matches =
            collect([&](AlbumIndex from) { return collaboration_next(collaborators, excluded, from); });
        // Passes no mask, because no later section needs the exclusions.
        if (!matches.empty())
            sections.push_back(section(*this, "COLLABORATIONS", std::move(matches), nullptr));
    }
    return sections;
}

}  // namespace vantor
