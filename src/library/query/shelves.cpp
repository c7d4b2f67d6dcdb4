#include "library/query/shelves.hpp"

#include "base/text.hpp"
#include "library/album_labels.hpp"
#include "library/fold_key.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
#include <ranges>

namespace vantor {
namespace {

constexpr std::size_t preview_size = 5;

/// Groups (key, written form) pairs drawn from the albums in library order, and files each album
/// under the keys it gave.
class Grouping {
  private:
    struct Form {
        std::string text;
        std::uint64_t occurrences = 0;
        AlbumIndex first_seen = 0;
    };

    struct Filing {
        std::string key;
        std::uint64_t count = 0;
        AlbumIndex counted_album = std::numeric_limits<AlbumIndex>::max();
        std::vector<Form> forms;
        AlbumIndices albums;
    };

  public:
    struct Group {
        ShelfGroup group;
        AlbumIndices albums;
    };

    /// Room for about as many keys as the albums give.
    explicit Grouping(std::size_t expected_keys) {
        index_.reserve(expected_keys);
        filings_.reserve(expected_keys);
    }

    void add(AlbumIndex album, std::string key, std::string_view form) {
        Filing* filing = filed(album, std::move(key));
        if (!filing) return;
        // Every pair counts towards its form, but an album only once towards its group.
        if (filing->counted_album != album) ++filing->count;
        filing->counted_album = album;
        auto known = std::ranges::find(filing->forms, form, &Form::text);
        if (known == filing->forms.end())
            known = filing->forms.insert(known, Form{std::string(form), 0, album});
        ++known->occurrences;
    }

    /// Files the album under the key without counting it; a key that no album counts makes no group.
    void file(AlbumIndex album, std::string key) { filed(album, std::move(key)); }

    /// In key order.
    std::vector<Group> take() {
        std::vector<Group> groups;
        groups.reserve(filings_.size());
        for (Filing& filing : filings_) {
            if (filing.forms.empty()) continue;
            groups.push_back(
                {{std::move(filing.key), most_used(filing.forms), filing.count}, std::move(filing.albums)});
        }
        std::ranges::sort(groups, {},
                          [](const Group& group) -> const std::string& { return group.group.key; });
        return groups;
    }

  private:
    Filing* filed(AlbumIndex album, std::string key) {
        if (key.empty()) return nullptr;
        auto [slot, created] = index_.try_emplace(std::move(key), filings_.size());
        if (created) filings_.emplace_back().key = slot->first;
        Filing& filing = filings_[slot->second];
        if (filing.albums.empty() || filing.albums.back() != album) filing.albums.push_back(album);
        return &filing;
    }

    static std::string most_used(std::vector<Form>& forms) {
        Form* best = &forms.front();
        for (Form& form : forms) {
            if (form.occurrences > best->occurrences ||
                (form.occurrences == best->occurrences && form.first_seen < best->first_seen))
                best = &form;
        }
        return std::move(best->text);
    }

    StringMap<std::size_t> index_;
    std::vector<Filing> filings_;
};

std::vector<ShelfGroup> groups_of(std::vector<Grouping::Group> grouped) {
    std::vector<ShelfGroup> groups;
    groups.reserve(grouped.size());
    for (Grouping::Group& each : grouped) groups.push_back(std::move(each.group));
    return groups;
}

std::vector<Grouping::Group> by_genre(const AlbumList& albums) {
    Grouping grouping(albums.size() / 8);
    for (AlbumIndex album = 0; album < albums.size(); ++album) {
        for (const std::string& genre : albums[album].genres)
            grouping.add(album, fold_key(genre), trim(genre));
    }
    return grouping.take();
}

/// "1990" for 1995.
std::string decade_key(std::uint16_t year) {
    return std::to_string(year / 10 * 10);
}

std::vector<Grouping::Group> by_decade(const AlbumList& albums) {
    Grouping grouping(64);
    for (AlbumIndex album = 0; album < albums.size(); ++album) {
        if (const auto year = shown_year(albums[album])) {
            const std::string key = decade_key(*year);
            grouping.add(album, key, key + "s");
        }
    }
    std::vector<Grouping::Group> groups = grouping.take();
    // Decimal numbers without leading zeros order as numbers by length first: 990 before 1990.
    std::ranges::sort(groups, {}, [](const Grouping::Group& group) {
        return std::pair(group.group.key.size(), std::string_view(group.group.key));
    });
    return groups;
}

/// Albums without artist credits are filed, not counted, under their artist id or folded credit.
/// The groups' folded names, by which they are ordered, go to `name_keys` when it is given.
std::vector<Grouping::Group> by_artist(const Library& library,
                                       std::vector<std::string>* name_keys = nullptr) {
    Grouping grouping(library.albums.size());
    for (AlbumIndex album = 0; album < library.albums.size(); ++album) {
        const std::vector<ArtistRef> credits = library.album_artist_refs(library.albums[album]);
        for (const ArtistRef& ref : credits) grouping.add(album, artist_key(ref), ref.name);
        if (credits.empty()) {
            const Album& unnamed = library.albums[album];
            grouping.file(
                album, unnamed.artist_id.empty() ? fold_key(unnamed.artist) : std::string(unnamed.artist_id));
        }
    }
    std::vector<Grouping::Group> groups = grouping.take();
    std::vector<std::pair<std::string, Grouping::Group*>> named;
    named.reserve(groups.size());
    for (Grouping::Group& group : groups) named.emplace_back(fold_key(group.group.name), &group);
    std::ranges::sort(named, [](const auto& a, const auto& b) {
        return std::tie(a.first, a.second->group.key) < std::tie(b.first, b.second->group.key);
    });
    std::vector<Grouping::Group> ordered;
    ordered.reserve(groups.size());
    if (name_keys) name_keys->reserve(named.size());
    for (auto& [name, group] : named) {
        ordered.push_back(std::move(*group));
        if (name_keys) name_keys->push_back(std::move(name));
    }
    return ordered;
}

/// What an entry reads of each album, in one small array: a group's albums lie all over a large
/// library, which read from the albums themselves leaves the processor's cache at every step.
struct Dates {
    std::int64_t added = 0;
    std::uint16_t year = 0;
    bool has_year = false;
};

std::vector<Dates> dates_of(const AlbumList& albums) {
    std::vector<Dates> dates;
    dates.reserve(albums.size());
    for (const Album& album : albums) {
        const auto year = shown_year(album);
        dates.push_back({album.added, year.value_or(0), year.has_value()});
    }
    return dates;
}

/// Newer first, and on equal years and times the earlier in the list: a stable order.
template <class DatesOf>
AlbumIndices newest_of(std::span<const AlbumIndex> positions, DatesOf dates) {
    const auto newer = [&](AlbumIndex a, AlbumIndex b) {
        const auto [x_added, x_year] = dates(a);
        const auto [y_added, y_year] = dates(b);
        if (x_year != y_year) return x_year > y_year;
        return x_added > y_added;
    };
    AlbumIndices newest;
    newest.reserve(std::min(positions.size(), preview_size));
    for (const AlbumIndex position : positions) {
        const auto place = std::ranges::upper_bound(newest, position, newer);
        if (place == newest.end() && newest.size() == preview_size) continue;
        newest.insert(place, position);
        if (newest.size() > preview_size) newest.pop_back();
    }
    return newest;
}

ShelfEntry entry_of(std::span<const Dates> dates, std::span<const AlbumIndex> positions) {
    ShelfEntry entry;
    for (const AlbumIndex position : positions) {
        const Dates& album = dates[position];
        entry.latest_added =
            position == positions.front() ? album.added : std::max(entry.latest_added, album.added);
        if (!album.has_year) continue;
        entry.first_year = std::min(entry.first_year.value_or(album.year), album.year);
        entry.last_year = std::max(entry.last_year.value_or(album.year), album.year);
    }
    entry.preview =
        newest_of(positions, [&](AlbumIndex at) { return std::pair(dates[at].added, dates[at].year); });
    return entry;
}

ShelfEntry entry_of(std::span<const Dates> dates, const Grouping::Group& grouped) {
    ShelfEntry entry = entry_of(dates, grouped.albums);
    entry.key = grouped.group.key;
    entry.name = grouped.group.name;
    entry.release_count = grouped.group.count;
    return entry;
}

/// The three labels that an artist's albums carry most, on equal counts in text order, each
/// written as the first of its albums spells it. One counter serves every artist.
class TopLabels {
  public:
    explicit TopLabels(const AlbumLabels& labels) : labels_(labels), counts_(labels.keys().size()) {}

    std::vector<std::string> of(std::span<const AlbumIndex> positions) {
        met_.clear();
        for (const AlbumIndex position : positions) {
            for (const AlbumLabels::Filed& label : labels_.of(position)) {
                if (label.texts == 0) continue;
                Count& count = counts_[label.key];
                if (count.albums == 0) {
                    count.text = *label.first;
                    met_.push_back(label.key);
                }
                count.albums += label.texts;
            }
        }
        const auto before = [&](std::uint32_t a, std::uint32_t b) {
            const Count& x = counts_[a];
            const Count& y = counts_[b];
            return x.albums != y.albums ? x.albums > y.albums : x.text < y.text;
        };
        const auto shown = met_.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(met_.size(), 3));
        std::ranges::partial_sort(met_, shown, before);
        std::vector<std::string> top;
        for (auto slot = met_.begin(); slot != shown; ++slot) top.emplace_back(counts_[*slot].text);
        for (const std::uint32_t slot : met_) counts_[slot].albums = 0;
        return top;
    }

  private:
    struct Count {
        std::string_view text;
        std::uint64_t albums = 0;
    };

    const AlbumLabels& labels_;
    std::vector<Count> counts_;
    std::vector<std::uint32_t> met_;
};

}  // namespace

std::vector<ShelfGroup> group_albums_by_genre(const AlbumList& albums) {
    return groups_of(by_genre(albums));
}

std::vector<ShelfGroup> group_albums_by_artist(const Library& library) {
    return groups_of(by_artist(library));
}

std::vector<ShelfGroup> group_albums_by_decade(const AlbumList& albums) {
    return groups_of(by_decade(albums));
}

AlbumIndices shelf_preview(const AlbumList& albums, std::span<const AlbumIndex> positions) {
    return newest_of(positions, [&](AlbumIndex at) {
        return std::pair(albums[at].added, shown_year(albums[at]).value_or(0));
    });
}

std::shared_ptr<const ShelfSet> build_shelves(const Library& library) {
    const AlbumList& albums = library.albums;
    const std::vector<Dates> dates = dates_of(albums);
    auto shelves = std::make_shared<ShelfSet>();

    const AlbumLabels album_labels(library);
    shelves->label_groups = label_groups(library, album_labels);
    // Each list is made as large as it will be: grown as it filled, it held up to twice its rows.
    shelves->labels.reserve(shelves->label_groups.size());
    for (const LabelGroup& group : shelves->label_groups) {
        // "No label" is the last group, when some album has no label. A label that folds to nothing
        // has the empty key as well, but its albums are filed under it.
        const bool no_label = &group == &shelves->label_groups.back() && !library.unlabelled->empty();
        const auto filed = library.by_label->find(group.key);
        const std::span<const AlbumIndex> positions =
            no_label ? std::span(*library.unlabelled)
                     : (filed == library.by_label->end() ? std::span<const AlbumIndex>()
                                                         : std::span(filed->second));
        ShelfEntry entry = entry_of(dates, positions);
        entry.key = group.key;
        entry.name = group.name;
        entry.top_names = group.genres;
        entry.release_count = group.releases;
        entry.first_year = group.first_year;
        entry.last_year = group.last_year;
        shelves->labels.push_back(std::move(entry));
    }

    const std::vector<Grouping::Group> genres = by_genre(albums);
    shelves->genres.reserve(genres.size());
    shelves->genre_groups.reserve(genres.size());
    for (const Grouping::Group& genre : genres) {
        shelves->genres.push_back(entry_of(dates, genre));
        shelves->genre_groups.push_back(genre.group);
    }
    TopLabels top_labels(album_labels);
    const std::vector<Grouping::Group> artists = by_artist(library, &shelves->artist_name_keys);
    shelves->artists.reserve(artists.size());
    shelves->artist_groups.reserve(artists.size());
    for (const Grouping::Group& artist : artists) {
        // The artist's page lists every album it is credited on, collaborations included: the
        // shelf counts those too, beside the albums filed here without any credit.
        const std::span<const AlbumIndex> credited = library.albums_for_key(artist.group.key);
        AlbumIndices positions;
        positions.reserve(artist.albums.size() + credited.size());
        std::ranges::set_union(artist.albums, credited, std::back_inserter(positions));
        ShelfEntry entry = entry_of(dates, positions);
        entry.key = artist.group.key;
        entry.name = artist.group.name;
        entry.release_count = artist.group.count + (positions.size() - artist.albums.size());
        entry.top_names = top_labels.of(positions);
        shelves->artists.push_back(std::move(entry));
        shelves->artist_groups.push_back(artist.group);
    }
    const std::vector<Grouping::Group> decades = by_decade(albums);
    shelves->decades.reserve(decades.size());
    shelves->decade_groups.reserve(decades.size());
    for (const Grouping::Group& decade : decades) {
        shelves->decades.push_back(entry_of(dates, decade));
        shelves->decade_groups.push_back(decade.group);
    }

    Grouping release_types(albums.size() / 8);
    for (AlbumIndex album = 0; album < albums.size(); ++album) {
        if (const auto& type = albums[album].release_type)
            release_types.add(album, fold_key(*type), trim(*type));
    }
    shelves->release_type_groups = groups_of(release_types.take());
    return shelves;
}

}  // namespace vantor
