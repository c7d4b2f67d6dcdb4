#include "library/query/browse.hpp"

#include "base/random.hpp"
#include "library/query/track_keys.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>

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
            const auto found = library.by_label->find(filter.key);
            return found == library.by_label->end() ? std::span<const AlbumIndex>()
                                                    : std::span(found->second);
        }
        case BrowseFilter::Kind::ArtistScope: return library.albums_for_key(filter.key);
        case BrowseFilter::Kind::Genre: return keys.with_genre(filter.key);
        case BrowseFilter::Kind::Decade: return keys.in_decade(filter.decade);
        case BrowseFilter::Kind::ReleaseType: return keys.with_release_type(filter.key);
        default: return std::nullopt;
    }
}

/// Whether `kept` holds much of the library, where walking all of it beats sorting or chasing albums.
bool much_of(const AlbumIndices& kept, const Library& library) {
    return kept.size() * 16 >= library.albums.size();
}

/// Into the order of one ranking. A few albums are sorted by their ranks; over much of the library,
/// walking the ranked albums and keeping those marked beats sorting, and reads memory in order.
void order_by_ranks(AlbumIndices& kept, const Library& library, const AlbumKeyTable& keys, Ranking ranking,
                    bool descending) {
    if (!much_of(kept, library)) {
        const auto ranks = keys.ranks(library, ranking, descending);
        std::ranges::sort(kept, {}, [&](AlbumIndex album) { return ranks[album]; });
        return;
    }
    const auto ranked = keys.ranked(library, ranking, descending);
    if (kept.size() == ranked.size()) {
        kept.assign(ranked.begin(), ranked.end());
        return;
    }
    std::vector<bool> marked(ranked.size());
    for (const AlbumIndex album : kept) marked[album] = true;
    kept.clear();
    for (const AlbumIndex album : ranked) {
        if (marked[album]) kept.push_back(album);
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
    const auto order_ties = [&] {
        if (kind == Kind::Plays) {
            order_by_ranks(kept, library, keys, Ranking::Added, true);
        } else {
            order_by_ranks(kept, library, keys, Ranking::TitleOnly, false);
        }
    };
    std::vector<std::uint64_t> values;
    values.reserve(kept.size());
    if (much_of(kept, library)) {
        // The kept albums come in library order: reading their values now walks memory forward,
        // where reading them in the order of the ties would jump across all of it.
        std::vector<std::uint64_t> value_of(library.albums.size());
        for (const AlbumIndex album : kept) value_of[album] = primary(library.albums[album]);
        order_ties();
        for (const AlbumIndex album : kept) values.push_back(value_of[album]);
    } else {
        order_ties();
        for (const AlbumIndex album : kept) values.push_back(primary(library.albums[album]));
    }
    radix_sort(kept, values);
}

/// Titles each section by its first album's credit as written. The first albums lie anywhere in a
/// library that may be larger than the processor's caches: each is asked for a few sections ahead,
/// and its credit a few after that, so that the reads overlap rather than wait in turn.
void title_by_first_credit(std::vector<BrowseSection>& sections, const Library& library) {
    constexpr std::size_t ahead = 8;
    const auto credit = [&](std::size_t section) -> const std::string& {
        return library.albums[sections[section].albums.front()].artist;
    };
    for (std::size_t section = 0; section < sections.size(); ++section) {
        if (section + 2 * ahead < sections.size()) __builtin_prefetch(&credit(section + 2 * ahead));
        if (section + ahead < sections.size()) __builtin_prefetch(credit(section + ahead).data());
        sections[section].title = credit(section);
    }
}

/// Sections in the order of their folded artist, each named by its first album's credit as written.
std::vector<BrowseSection> by_artist(const Library& library, const AlbumKeyTable& keys,
                                     const AlbumIndices& order) {
    // A counting sort by artist, which keeps the order within each section. The albums are put in
    // place in one list, of which each section then takes its run: adding them to the sections' own
    // lists one by one would jump across memory for every album.
    std::vector<std::uint32_t> run_end(std::size_t{keys.artist_count()} + 1, 0);
    for (const AlbumIndex album : order) ++run_end[keys.artist_rank(album) + 1];
    const auto artists = std::ranges::count_if(run_end, [](std::uint32_t count) { return count > 0; });
    std::partial_sum(run_end.begin(), run_end.end(), run_end.begin());
    AlbumIndices placed(order.size());
    for (const AlbumIndex album : order) placed[run_end[keys.artist_rank(album)]++] = album;
    // Each run now ends where the next begins.
    std::vector<BrowseSection> sections;
    sections.reserve(static_cast<std::size_t>(artists));
    std::uint32_t begin = 0;
    for (std::size_t rank = 0; rank + 1 < run_end.size(); ++rank) {
        const std::uint32_t end = run_end[rank];
        if (end == begin) continue;
        sections.push_back({{}, AlbumIndices(placed.begin() + begin, placed.begin() + end)});
        begin = end;
    }
    title_by_first_credit(sections, library);
    return sections;
}

std::vector<BrowseSection> by_year(const Library& library, const AlbumIndices& order, bool descending) {
    std::map<std::uint16_t, AlbumIndices> years;
    AlbumIndices unknown;
    for (const AlbumIndex position : order) {
        const auto year = shown_year(library.albums[position]);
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
        kept.reserve(library.albums.size());
        for (AlbumIndex position = 0; position < library.albums.size(); ++position) {
            if (passes(position)) kept.push_back(position);
        }
    }

    if (sort.kind == Kind::Shuffle) {
        Xorshift(sort.seed).shuffle(kept);
    } else if (kept.size() > 1) {
        if (const auto ranking = ranking_of(sort.kind)) {
            order_by_ranks(kept, library, keys, *ranking, descending);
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
