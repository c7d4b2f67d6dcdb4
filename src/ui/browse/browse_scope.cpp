/*
 * Turns the scope of a browse page into its heading and its number of releases, reading the
 * library and its shelves without changing either. Both public lookups switch on the scope's kind,
 * and kinds with a key search the shelf groups or the albums for it. Scope keys are compared as
 * they stand, while genres and release types read from albums are folded first, so a key must
 * arrive already folded. A heading falls back to the raw key when nothing matches.
 */
#include "browse_scope.hpp"

#include "library/fold_key.hpp"
#include "ui/kit/format.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vantor::ui {

namespace {

// None means that no entry has the key, which differs from an entry whose count is 0; the caller
// decides whether to keep that difference.
template <class Entries, class Count>
std::optional<std::uint64_t> count_of(const Entries& entries, std::string_view key, Count count) {
    const auto found = std::ranges::find_if(entries, [&](const auto& entry) { return entry.key == key; });
    if (found == entries.end()) return std::nullopt;
    return count(*found);
}

std::uint64_t group_count(const ShelfGroup& group) {
    return group.count;
}

}  // namespace

// The first match in album order decides the spelling, so albums that write one genre differently
// still share one heading. Walks the whole library when nothing matches.
std::string facet_display_name(const Library& library, bool release_type, std::string_view key) {
    for (const Album& album : library.albums) {
        if (release_type) {
            if (album.release_type && fold_key(*album.release_type) == key)
                return release_type_name(*album.release_type);
            // Keeps a genre with the same key from answering for a release type.
            continue;
        }
        for (const std::string& genre : album.genres)
            if (fold_key(genre) == key) return genre;
    }
    return std::string(key);
}

std::string scope_title(const BrowseState& state, const Library& library, const ShelfSet& shelves) {
    const BrowseScope& scope = state.scope;
    switch (scope.kind) {
        case BrowseScope::Kind::All:
            // Added in ascending order puts the oldest first, so it keeps the plain title.
            return state.sort.kind == BrowseSortKey::Kind::Added && state.descending ? "Recently added"
                                                                                     : "Albums";
        case BrowseScope::Kind::Label: {
            const auto found = std::ranges::find_if(
                shelves.label_groups, [&](const LabelGroup& group) { return group.key == scope.key; });
            return found != shelves.label_groups.end() ? found->name : scope.key;
        }
        case BrowseScope::Kind::Artist: {
            if (auto name = library.artist_name(scope.key)) return *name;
            const auto found = std::ranges::find_if(
                shelves.artists, [&](const ShelfEntry& entry) { return entry.key == scope.key; });
            return found != shelves.artists.end() ? found->name : scope.key;
        }
        case BrowseScope::Kind::Genre: return facet_display_name(library, false, scope.key);
        case BrowseScope::Kind::Decade: return fmt::format("{}s", scope.decade);
        case BrowseScope::Kind::ReleaseType: return facet_display_name(library, true, scope.key);
        case BrowseScope::Kind::Favourites: return "Favourites";
        case BrowseScope::Kind::Unplayed: return "Unplayed";
        case BrowseScope::Kind::RecentlyPlayed: return "Recently played";
    }
    return {};
}

std::optional<std::uint64_t> scope_release_count(const BrowseScope& scope, const Library& library,
                                                 const ShelfSet& shelves) {
    switch (scope.kind) {
        case BrowseScope::Kind::Label:
            // A label without a group stays none here, where the genre, release type and decade
            // cases turn a missing group into 0.
            return count_of(shelves.label_groups, scope.key,
                            [](const LabelGroup& group) { return group.releases; });
        case BrowseScope::Kind::Artist: return library.albums_for_key(scope.key).size();
        case BrowseScope::Kind::Genre:
            return count_of(shelves.genre_groups, scope.key, group_count).value_or(0);
        case BrowseScope::Kind::ReleaseType:
            return count_of(shelves.release_type_groups, scope.key, group_count).value_or(0);
        case BrowseScope::Kind::Decade:
            // Decade groups are keyed by text: decade 1990 looks up "1990".
            return count_of(shelves.decade_groups, std::to_string(scope.decade), group_count).value_or(0);
        case BrowseScope::Kind::Unplayed:
            return std::ranges::count_if(library.albums,
                                         [](const Album& album) { return album.play_count == 0; });
        // All, Favourites and RecentlyPlayed end here and give no number.
        default: return std::nullopt;
    }
}

}  // namespace vantor::ui
