#include "library/query/browse.hpp"

#include "base/random.hpp"
#include "library/query/track_keys.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>

namespace vantor {
namespace {

using Kind = BrowseSortKey::Kind;
using Ranking = AlbumKeyTable::Ranking;

std::optional<Ranking> ranking_of(Kind kind) {
    switch (kind) {
        case Kind::CatNo: return Ranking::Catalogue;
        case Kind::Year: return Ranking::Date;
        case Kind::Artist: return Ranking::Artist;
        case Kind::Title: return Ranking::Title;
        case Kind::Added: return Ranking::Added;
        case Kind::Label: return Ranking::Label;
        case Kind::Genre: return Ranking::Genre;
        case Kind::Type: return Ranking::Type;
        default: return std::nullopt;
    }
}

/// The albums that a filter allows when it names a list of them, ascending.
std::optional<std::span<const AlbumIndex>> allowed_by(const Library& library, const AlbumKeyTable& keys,
                                                      const BrowseFilter& filter) {
    switch (filter.kind) {
        case BrowseFilter::Kind::Label: {
            const auto found = library.by_label.find(filter.key);
            return found == library.by_label.end() ? std::span<const AlbumIndex>() : std::span(found->second);
        }
        case BrowseFilter::Kind::ArtistScope: return library.albums_for_key(filter.key);
        case BrowseFilter::Kind::Genre: return keys.with_genre(filter.key);
        case BrowseFilter::Kind::Decade: return keys.in_decade(filter.decade);
        case BrowseFilter::Kind::ReleaseType: return keys.with_release_type(filter.key);
        default: return std::nullopt;
    }
}

/// Into the order of the ranks; over much of the library, walking it in that order beats sorting.
void order_by_ranks(AlbumIndices& kept, std::span<const std::uint32_t> ranks) {
    if (kept.size() * 16 < ranks.size()) {
        std::ranges::sort(kept, {}, [&](AlbumIndex album) { return ranks[album]; });
        return;
    }
    std::vector<AlbumIndex> at_place(ranks.size(), no_album);
    for (const AlbumIndex album : kept) at_place[ranks[album]] = album;
    kept.clear();
    for (const AlbumIndex album : at_place) {
        if (album != no_album) kept.push_back(album);
    }
}

/// A stable sort of `kept` by `primary`, one byte at a time from the lowest, skipping the bytes that
/// are the same for all: linear in the albums, where a comparison sort is not.
void radix_sort(AlbumIndices& kept, std::vector<std::uint64_t>& primary) {
    AlbumIndices albums(kept.size());
    std::vector<std::uint64_t> keys(kept.size());
    for (int shift = 0; shift < 64; shift += 8) {
        std::array<std::size_t, 257> start{};
        for (const std::uint64_t key : primary) ++start[((key >> shift) & 0xff) + 1];
        if (std::ranges::find(start, primary.size()) != start.end()) continue;
        for (std::size_t digit = 1; digit < start.size(); ++digit) start[digit] += start[digit - 1];
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const std::size_t place = start[(primary[i] >> shift) & 0xff]++;
            albums[place] = kept[i];
            keys[place] = primary[i];
        }
        kept.swap(albums);
        primary.swap(keys);
    }
}

/// Plays, last play and rating change while the library lives, so they are read as they stand: the
/// albums are put in the order that breaks their ties, then sorted stably by the value itself.
void order_by_counts(AlbumIndices& kept, const Library& library, const AlbumKeyTable& keys, Kind kind,
                     bool descending) {
    order_by_ranks(kept, kind == Kind::Plays ? keys.ranks(library, Ranking::Added, true)
                                             : keys.ranks(library, Ranking::TitleOnly, false));
    const auto primary = [&](const Album& album) -> std::uint64_t {
        switch (kind) {
            case Kind::Plays: return descending ? UINT32_MAX - album.play_count : album.play_count;
            case Kind::Rating: return descending ? UINT8_MAX - album.rating : album.rating;
            default:
                // Never played is last in both directions.
                if (album.last_played <= 0) return UINT64_MAX;
                return descending ? static_cast<std::uint64_t>(INT64_MAX - album.last_played)
                                  : static_cast<std::uint64_t>(album.last_played);
        }
    };
    std::vector<std::uint64_t> values;
    values.reserve(kept.size());
    for (const AlbumIndex album : kept) values.push_back(primary(library.albums[album]));
    radix_sort(kept, values);
}

/// Sections in the order of their folded artist, each named by its first album's credit as written.
std::vector<BrowseSection> by_artist(const Library& library, const AlbumKeyTable& keys,
                                     const AlbumIndices& order) {
    // A counting sort by artist, which keeps the order within each section: first the albums of
    // each artist are counted, then each count becomes the place of that artist's section.
    std::vector<std::uint32_t> section_of(keys.artist_count(), 0);
    for (const AlbumIndex album : order) ++section_of[keys.artist_rank(album)];
    std::vector<BrowseSection> sections;
    for (std::uint32_t& slot : section_of) {
        if (slot == 0) continue;
        sections.emplace_back().albums.reserve(slot);
        slot = static_cast<std::uint32_t>(sections.size() - 1);
    }
    for (const AlbumIndex album : order) {
        BrowseSection& section = sections[section_of[keys.artist_rank(album)]];
        if (section.albums.empty()) section.title = library.albums[album].artist;
        section.albums.push_back(album);
    }
    return sections;
}

std::vector<BrowseSection> by_year(const Library& library, const AlbumIndices& order, bool descending) {
    std::map<std::uint16_t, AlbumIndices> years;
    AlbumIndices unknown;
    for (const AlbumIndex position : order) {
        const auto& year = library.albums[position].year;
        (year ? years[*year] : unknown).push_back(position);
    }
    std::vector<BrowseSection> grouped;
    grouped.reserve(years.size() + 1);
    const auto add = [&](auto& entry) {
        grouped.push_back({fmt::format("{}", entry.first), std::move(entry.second)});
    };
    if (descending) {
        std::for_each(years.rbegin(), years.rend(), add);
    } else {
        std::for_each(years.begin(), years.end(), add);
    }
    if (!unknown.empty()) grouped.push_back({"Unknown year", std::move(unknown)});
    return grouped;
}

}  // namespace

bool browse_filter_matches(const Library& library, const AlbumKeyTable& keys, AlbumIndex position,
                           const BrowseFilter& filter) {
    if (const auto allowed = allowed_by(library, keys, filter))
        return std::ranges::binary_search(*allowed, position);
    const Album& album = library.albums[position];
    switch (filter.kind) {
        case BrowseFilter::Kind::Starred: return album.starred;
        case BrowseFilter::Kind::Unplayed: return album.play_count == 0;
        case BrowseFilter::Kind::Played: return album.last_played > 0;
        case BrowseFilter::Kind::NoLabel: return album.labels.empty();
        default: return false;
    }
}

std::vector<BrowseSection> browse_albums(const Library& library, const AlbumKeyTable& keys,
                                         std::span<const BrowseFilter> filters, BrowseSortKey sort,
                                         bool descending, BrowseGroup group) {
    // Only the shortest list that a filter names needs walking: every album kept is on it.
    std::vector<std::optional<std::span<const AlbumIndex>>> allowed;
    std::optional<std::size_t> narrowest;
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const auto& listed = allowed.emplace_back(allowed_by(library, keys, filters[i]));
        if (listed && (!narrowest || listed->size() < allowed[*narrowest]->size())) narrowest = i;
    }
    const auto passes = [&](AlbumIndex position) {
        for (std::size_t i = 0; i < filters.size(); ++i) {
            if (i == narrowest) continue;
            const bool kept = allowed[i] ? std::ranges::binary_search(*allowed[i], position)
                                         : browse_filter_matches(library, keys, position, filters[i]);
            if (!kept) return false;
        }
        return true;
    };
    AlbumIndices kept;
    if (narrowest) {
        std::ranges::copy_if(*allowed[*narrowest], std::back_inserter(kept), passes);
    } else {
        for (AlbumIndex position = 0; position < library.albums.size(); ++position) {
            if (passes(position)) kept.push_back(position);
        }
    }

    if (sort.kind == Kind::Shuffle) {
        Xorshift(sort.seed).shuffle(kept);
    } else if (kept.size() > 1) {
        if (const auto ranking = ranking_of(sort.kind)) {
            order_by_ranks(kept, keys.ranks(library, *ranking, descending));
        } else {
            order_by_counts(kept, library, keys, sort.kind, descending);
        }
    }

    switch (group) {
        case BrowseGroup::None: break;
        case BrowseGroup::Artist: return by_artist(library, keys, kept);
        case BrowseGroup::Year: return by_year(library, kept, descending);
    }
    return {BrowseSection{{}, std::move(kept)}};
}

}  // namespace vantor
