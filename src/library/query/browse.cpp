#include "library/query/browse.hpp"

#include "base/random.hpp"
#include "base/text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <compare>
#include <map>

namespace vantor {
namespace {

using Kind = BrowseSortKey::Kind;

template <class T>
std::weak_ordering in_direction(const T& a, const T& b, bool descending) {
    const std::weak_ordering order = a <=> b;
    return descending ? 0 <=> order : order;
}

/// Albums without the value after those with it, whatever the direction.
template <class T>
std::weak_ordering present_first(const std::optional<T>& a, const std::optional<T>& b, bool descending) {
    if (a && b) return in_direction(*a, *b, descending);
    return b.has_value() <=> a.has_value();
}

std::optional<std::int64_t> last_play(const Album& album) {
    return album.last_played > 0 ? std::optional(album.last_played) : std::nullopt;
}

std::optional<std::string_view> first_of(const std::vector<std::string>& values) {
    return values.empty() ? std::nullopt : std::optional<std::string_view>(values.front());
}

class AlbumOrder {
  public:
    AlbumOrder(const Library& library, std::span<const AlbumKeys> keys, Kind kind, bool descending)
        : albums_(library.albums), keys_(keys), kind_(kind), descending_(descending) {}

    bool operator()(AlbumIndex a, AlbumIndex b) const { return compare(a, b) < 0; }

  private:
    std::weak_ordering compare(AlbumIndex a, AlbumIndex b) const {
        const AlbumKeys& ka = keys_[a];
        const AlbumKeys& kb = keys_[b];
        const Album& x = albums_[a];
        const Album& y = albums_[b];
        const bool desc = descending_;
        // Each key's own criteria; every order but Title's ends with the folded title.
        switch (kind_) {
            case Kind::CatNo:
                if (auto c = present_first(ka.catalog_order, kb.catalog_order, desc); c != 0) return c;
                if (auto c = present_first(ka.date, kb.date, desc); c != 0) return c;
                break;
            case Kind::Year:
                if (auto c = present_first(ka.date, kb.date, desc); c != 0) return c;
                if (auto c = present_first(ka.catalog_order, kb.catalog_order, desc); c != 0) return c;
                break;
            case Kind::Artist:
                if (auto c = in_direction(ka.artist, kb.artist, desc); c != 0) return c;
                if (auto c = present_first(ka.date, kb.date, desc); c != 0) return c;
                break;
            case Kind::Title:
                if (auto c = in_direction(ka.title, kb.title, desc); c != 0) return c;
                return ka.artist <=> kb.artist;
            case Kind::Added:
                if (auto c = in_direction(x.added, y.added, desc); c != 0) return c;
                break;
            case Kind::Plays:
                if (auto c = in_direction(x.play_count, y.play_count, desc); c != 0) return c;
                if (auto c = y.added <=> x.added; c != 0) return c;
                break;
            case Kind::LastPlayed:
                if (auto c = present_first(last_play(x), last_play(y), desc); c != 0) return c;
                break;
            case Kind::Rating:
                if (auto c = in_direction(x.rating, y.rating, desc); c != 0) return c;
                break;
            case Kind::Label:
                if (auto c = present_first(first_of(ka.labels), first_of(kb.labels), desc); c != 0) return c;
                if (auto c = present_first(ka.catalog_order, kb.catalog_order, desc); c != 0) return c;
                break;
            case Kind::Genre:
                if (auto c = present_first(first_of(ka.genres), first_of(kb.genres), desc); c != 0) return c;
                if (auto c = ka.artist <=> kb.artist; c != 0) return c;
                break;
            case Kind::Type:
                if (auto c = present_first(ka.release_type, kb.release_type, desc); c != 0) return c;
                if (auto c = ka.artist <=> kb.artist; c != 0) return c;
                break;
            case Kind::Shuffle: return std::weak_ordering::equivalent;
        }
        return ka.title <=> kb.title;
    }

    const std::vector<Album>& albums_;
    std::span<const AlbumKeys> keys_;
    Kind kind_;
    bool descending_;
};

/// The shortest list of positions that a Label or artist filter allows, or all albums.
std::optional<std::span<const AlbumIndex>> narrowest_candidates(const Library& library,
                                                                std::span<const BrowseFilter> filters) {
    static const AlbumIndices none;
    std::optional<std::span<const AlbumIndex>> narrowest;
    for (const BrowseFilter& filter : filters) {
        std::span<const AlbumIndex> allowed;
        if (filter.kind == BrowseFilter::Kind::Label) {
            const auto found = library.by_label.find(filter.key);
            allowed = found == library.by_label.end() ? std::span(none) : std::span(found->second);
        } else if (filter.kind == BrowseFilter::Kind::ArtistScope) {
            allowed = library.albums_for_key(filter.key);
        } else {
            continue;
        }
        if (!narrowest || allowed.size() < narrowest->size()) narrowest = allowed;
    }
    return narrowest;
}

std::vector<BrowseSection> by_artist(const Library& library, std::span<const AlbumKeys> keys,
                                     const AlbumIndices& order) {
    std::map<std::string_view, BrowseSection> sections;
    for (const AlbumIndex position : order) {
        auto [section, created] = sections.try_emplace(keys[position].artist);
        if (created) section->second.title = library.albums[position].artist;
        section->second.albums.push_back(position);
    }
    std::vector<BrowseSection> grouped;
    grouped.reserve(sections.size());
    for (auto& [key, section] : sections) grouped.push_back(std::move(section));
    return grouped;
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

bool browse_filter_matches(const Library& library, std::span<const AlbumKeys> keys, AlbumIndex position,
                           const BrowseFilter& filter) {
    const Album& album = library.albums[position];
    const AlbumKeys& key = keys[position];
    switch (filter.kind) {
        case BrowseFilter::Kind::Label: return std::ranges::find(key.labels, filter.key) != key.labels.end();
        case BrowseFilter::Kind::ArtistScope:
            return std::ranges::binary_search(library.albums_for_key(filter.key), position);
        case BrowseFilter::Kind::Genre: return std::ranges::find(key.genres, filter.key) != key.genres.end();
        case BrowseFilter::Kind::Decade: return album.year && *album.year / 10 * 10 == filter.decade;
        case BrowseFilter::Kind::ReleaseType: return key.release_type == filter.key;
        case BrowseFilter::Kind::Starred: return album.starred;
        case BrowseFilter::Kind::Unplayed: return album.play_count == 0;
        case BrowseFilter::Kind::Played: return album.last_played > 0;
        case BrowseFilter::Kind::NoLabel: return album.labels.empty();
    }
    return false;
}

std::vector<BrowseSection> browse_albums(const Library& library, std::span<const AlbumKeys> keys,
                                         std::span<const BrowseFilter> filters, BrowseSortKey sort,
                                         bool descending, BrowseGroup group) {
    const auto passes = [&](AlbumIndex position) {
        return std::ranges::all_of(filters, [&](const BrowseFilter& filter) {
            return browse_filter_matches(library, keys, position, filter);
        });
    };
    AlbumIndices kept;
    if (const auto candidates = narrowest_candidates(library, filters)) {
        std::ranges::copy_if(*candidates, std::back_inserter(kept), passes);
    } else {
        for (AlbumIndex position = 0; position < library.albums.size(); ++position) {
            if (passes(position)) kept.push_back(position);
        }
    }

    if (sort.kind == Kind::Shuffle) {
        Xorshift(sort.seed).shuffle(kept);
    } else if (kept.size() > 1) {
        std::ranges::stable_sort(kept, AlbumOrder(library, keys, sort.kind, descending));
    }

    switch (group) {
        case BrowseGroup::None: break;
        case BrowseGroup::Artist: return by_artist(library, keys, kept);
        case BrowseGroup::Year: return by_year(library, kept, descending);
    }
    return {BrowseSection{{}, std::move(kept)}};
}

}  // namespace vantor
