#include "library/query/shelves.hpp"

#include "base/text.hpp"
#include "library/fold_key.hpp"
#include "library/positions.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <ranges>

namespace vantor {
namespace {

constexpr AlbumIndex no_album = static_cast<AlbumIndex>(-1);

/// Groups (key, written form) pairs drawn from the albums in library order.
class CountedGrouping {
  public:
    void add(AlbumIndex album, std::string key, std::string form) {
        if (key.empty()) return;
        auto [slot, created] = index_.try_emplace(std::move(key), groups_.size());
        if (created) groups_.push_back({slot->first});
        Group& group = groups_[slot->second];
        // Every pair counts towards its form, but an album counts once towards its group.
        if (group.last_album != album) ++group.count;
        group.last_album = album;
        const auto same_form = [&](const Form& known) { return known.text == form; };
        auto known = std::ranges::find_if(group.forms, same_form);
        if (known == group.forms.end()) known = group.forms.insert(known, Form{std::move(form), 0, album});
        ++known->occurrences;
    }

    /// In key order.
    std::vector<ShelfGroup> groups() const {
        std::vector<ShelfGroup> sorted;
        sorted.reserve(groups_.size());
        for (const Group& group : groups_) sorted.push_back({group.key, most_used(group.forms), group.count});
        std::ranges::sort(sorted, {}, &ShelfGroup::key);
        return sorted;
    }

  private:
    struct Form {
        std::string text;
        std::uint64_t occurrences = 0;
        AlbumIndex first_seen = 0;
    };
    struct Group {
        std::string key;
        std::uint64_t count = 0;
        AlbumIndex last_album = no_album;
        std::vector<Form> forms;
    };

    static std::string most_used(const std::vector<Form>& forms) {
        const Form* best = &forms.front();
        for (const Form& form : forms) {
            if (form.occurrences > best->occurrences ||
                (form.occurrences == best->occurrences && form.first_seen < best->first_seen))
                best = &form;
        }
        return best->text;
    }

    StringMap<std::size_t> index_;
    std::vector<Group> groups_;
};

std::span<const AlbumIndex> filed_under(const StringMap<Positions>& filed, std::string_view key) {
    const auto found = filed.find(key);
    return found == filed.end() ? std::span<const AlbumIndex>() : std::span(found->second);
}

/// "1990" for 1995.
std::string decade_key(std::uint16_t year) {
    return fmt::format("{}", year / 10 * 10);
}

/// The credits that each album is shelved under, worked out once for the grouping and the filing.
std::vector<std::vector<ArtistRef>> album_credits(const Library& library) {
    std::vector<std::vector<ArtistRef>> credits;
    credits.reserve(library.albums.size());
    for (const Album& album : library.albums) credits.push_back(library.album_artist_refs(album));
    return credits;
}

std::vector<ShelfGroup> group_by_artist(const std::vector<std::vector<ArtistRef>>& credits) {
    CountedGrouping grouping;
    for (AlbumIndex album = 0; album < credits.size(); ++album) {
        for (const ArtistRef& ref : credits[album]) grouping.add(album, artist_key(ref), ref.name);
    }
    std::vector<ShelfGroup> groups = grouping.groups();
    std::vector<std::pair<std::string, ShelfGroup>> by_name;
    by_name.reserve(groups.size());
    for (ShelfGroup& group : groups) by_name.emplace_back(fold_key(group.name), std::move(group));
    std::ranges::sort(by_name, [](const auto& a, const auto& b) {
        return std::tie(a.first, a.second.key) < std::tie(b.first, b.second.key);
    });
    groups.clear();
    for (auto& [name, group] : by_name) groups.push_back(std::move(group));
    return groups;
}

ShelfEntry entry_of(std::span<const Album> albums, std::span<const AlbumIndex> positions) {
    ShelfEntry entry;
    if (!positions.empty())
        entry.latest_added = std::ranges::max(
            positions | std::views::transform([&](AlbumIndex position) { return albums[position].added; }));
    for (const AlbumIndex position : positions) {
        const Album& album = albums[position];
        if (!album.year) continue;
        entry.first_year = std::min(entry.first_year.value_or(*album.year), *album.year);
        entry.last_year = std::max(entry.last_year.value_or(*album.year), *album.year);
    }
    entry.preview = shelf_preview(albums, positions);
    return entry;
}

ShelfEntry entry_of(std::span<const Album> albums, const ShelfGroup& group,
                    std::span<const AlbumIndex> positions) {
    ShelfEntry entry = entry_of(albums, positions);
    entry.key = group.key;
    entry.name = group.name;
    entry.release_count = group.count;
    return entry;
}

/// The three labels that an artist's albums carry most, on equal counts in text order.
std::vector<std::string> top_labels(std::span<const Album> albums, std::span<const AlbumIndex> positions) {
    struct Count {
        std::string text;
        std::uint64_t albums = 0;
    };
    StringMap<std::size_t> index;
    std::vector<Count> counts;
    for (const AlbumIndex position : positions) {
        for (const std::string& label : albums[position].labels) {
            auto [slot, created] = index.try_emplace(fold_key(label), counts.size());
            if (created) counts.push_back({label});
            ++counts[slot->second].albums;
        }
    }
    std::ranges::sort(counts, [](const Count& a, const Count& b) {
        return a.albums != b.albums ? a.albums > b.albums : a.text < b.text;
    });
    std::vector<std::string> top;
    for (Count& count : counts | std::views::take(3)) top.push_back(std::move(count.text));
    return top;
}

}  // namespace

std::vector<ShelfGroup> group_albums_by_genre(std::span<const Album> albums) {
    CountedGrouping grouping;
    for (AlbumIndex album = 0; album < albums.size(); ++album) {
        for (const std::string& genre : albums[album].genres)
            grouping.add(album, fold_key(genre), std::string(trim(genre)));
    }
    return grouping.groups();
}

std::vector<ShelfGroup> group_albums_by_artist(const Library& library) {
    return group_by_artist(album_credits(library));
}

std::vector<ShelfGroup> group_albums_by_decade(std::span<const Album> albums) {
    // Keyed by number, so that the decade 990 comes before 1990.
    std::map<int, ShelfGroup> decades;
    for (const Album& album : albums) {
        if (!album.year) continue;
        ShelfGroup& group = decades[*album.year / 10];
        if (group.key.empty()) group = {decade_key(*album.year), decade_key(*album.year) + "s"};
        ++group.count;
    }
    std::vector<ShelfGroup> groups;
    groups.reserve(decades.size());
    for (auto& [decade, group] : decades) groups.push_back(std::move(group));
    return groups;
}

AlbumIndices shelf_preview(std::span<const Album> albums, std::span<const AlbumIndex> positions) {
    AlbumIndices newest(positions.begin(), positions.end());
    std::ranges::stable_sort(newest, [&](AlbumIndex a, AlbumIndex b) {
        const Album& x = albums[a];
        const Album& y = albums[b];
        const auto year = [](const Album& album) { return album.year.value_or(0); };
        if (year(x) != year(y)) return year(x) > year(y);
        return x.added > y.added;
    });
    if (newest.size() > 5) newest.resize(5);
    return newest;
}

std::shared_ptr<const ShelfSet> build_shelves(const Library& library) {
    const std::span<const Album> albums = library.albums;
    auto shelves = std::make_shared<ShelfSet>();

    shelves->label_groups = library.label_groups();
    for (const LabelGroup& group : shelves->label_groups) {
        // "No label" is the last group, when some album has no label. A label that folds to nothing
        // has the empty key as well, but its albums are filed under it.
        const bool no_label = &group == &shelves->label_groups.back() && !library.unlabelled.empty();
        const auto filed = library.by_label.find(group.key);
        const std::span<const AlbumIndex> positions =
            no_label ? std::span(library.unlabelled)
                     : (filed == library.by_label.end() ? std::span<const AlbumIndex>()
                                                        : std::span(filed->second));
        ShelfEntry entry = entry_of(albums, positions);
        entry.key = group.key;
        entry.name = group.name;
        entry.top_names = group.genres;
        entry.release_count = group.releases;
        entry.first_year = group.first_year;
        entry.last_year = group.last_year;
        shelves->labels.push_back(std::move(entry));
    }

    StringMap<Positions> by_genre;
    StringMap<Positions> by_artist;
    StringMap<Positions> by_decade;
    const std::vector<std::vector<ArtistRef>> credits = album_credits(library);
    for (AlbumIndex position = 0; position < albums.size(); ++position) {
        const Album& album = albums[position];
        for (const std::string& genre : album.genres) file_under(by_genre, fold_key(genre), position);
        for (const ArtistRef& ref : credits[position]) file_under(by_artist, artist_key(ref), position);
        if (credits[position].empty())
            file_under(by_artist, album.artist_id.empty() ? fold_key(album.artist) : album.artist_id,
                       position);
        if (album.year) file_under(by_decade, decade_key(*album.year), position);
    }

    shelves->genre_groups = group_albums_by_genre(albums);
    for (const ShelfGroup& group : shelves->genre_groups)
        shelves->genres.push_back(entry_of(albums, group, filed_under(by_genre, group.key)));

    shelves->artist_groups = group_by_artist(credits);
    for (const ShelfGroup& group : shelves->artist_groups) {
        const std::span<const AlbumIndex> positions = filed_under(by_artist, group.key);
        ShelfEntry entry = entry_of(albums, group, positions);
        entry.top_names = top_labels(albums, positions);
        shelves->artists.push_back(std::move(entry));
    }

    shelves->decade_groups = group_albums_by_decade(albums);
    for (const ShelfGroup& group : shelves->decade_groups)
        shelves->decades.push_back(entry_of(albums, group, filed_under(by_decade, group.key)));

    CountedGrouping release_types;
    for (AlbumIndex position = 0; position < albums.size(); ++position) {
        if (const auto& type = albums[position].release_type)
            release_types.add(position, fold_key(*type), std::string(trim(*type)));
    }
    shelves->release_type_groups = release_types.groups();
    return shelves;
}

}  // namespace vantor
