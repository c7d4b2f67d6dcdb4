/*
 * Adds up albums into one summary for each label: its name, release count, leading genres and span
 * of years. `label_groups` walks the library once and feeds one `Tally` for each label key, while
 * `LabelGroup::collect` does the same for a given list of albums. `GenreNames` turns genre texts
 * into numbers that the tallies count, and `Tally::group` turns them back, so it must be given the
 * same `GenreNames` that numbered them.
 */
#include "library/album_labels.hpp"
#include "library/fold_key.hpp"

#include <algorithm>

namespace vantor {
namespace {

constexpr std::size_t shown_genres = 3;

/// Counts the spellings of one thing, remembering which was met first.
struct Spellings {
    struct Spelling {
        std::string text;
        std::size_t count = 0;
        // The position of the album that brought the spelling; it breaks ties between equal
        // counts.
        std::size_t first_seen = 0;
    };
    std::vector<Spelling> seen;

    void add(std::string_view text, std::size_t position) {
        // The match is exact: "Blue" and "BLUE" are counted apart, so that the commoner one can
        // become the name.
        const auto known = std::ranges::find(seen, text, &Spelling::text);
        if (known != seen.end()) {
            ++known->count;
        } else {
            seen.push_back({std::string(text), 1, position});
        }
    }
};

/// The genre texts of one pass, each numbered once with its fold key: the tallies count numbers.
class GenreNames {
  public:
    // `text` numbers the exact spelling and `fold` the genre behind it. If "Jazz" and then "jazz"
    // come first, they get the texts 0 and 1 but share the fold 0.
    struct Named {
        std::uint32_t text = 0;
        std::uint32_t fold = 0;
    };

    Named number(const std::string& text) {
        const auto [slot, created] = texts_.try_emplace(text, Named{});
        if (created) {
            const auto [fold, new_fold] =
                folds_.try_emplace(fold_key(text), static_cast<std::uint32_t>(folds_.size()));
            slot->second = {static_cast<std::uint32_t>(spelled_.size()), fold->second};
            spelled_.push_back(&slot->first);
        }
        return slot->second;
    }
    const std::string& text(std::uint32_t number) const { return *spelled_[number]; }

  private:
    StringMap<Named> texts_;
    StringMap<std::uint32_t> folds_;
    // Indexed by text number, pointing at the keys of `texts_`. The keys must keep their addresses
    // while the map grows, and a copied `GenreNames` would still point into the original.
    std::vector<const std::string*> spelled_;
};

/// An album's genres as numbers, named once for every group the album is in.
struct FoldedGenres {
    std::vector<GenreNames::Named> genres;

    void fold(const Album& album, GenreNames& names) {
        // The list is reused from album to album; without this the genres of the one before would
        // be counted again.
        genres.clear();
        for (const std::string& text : album.genres) genres.push_back(names.number(text));
    }
};

/// What one group's albums add up to, taken album by album in library order.
class Tally {
  public:
    /// Counts `album` once, at the next position of the group.
    void add_album(const Album& album, const FoldedGenres& genres) {
        // The first album of a group gets position 0.
        position_ = releases_++;
        for (const GenreNames::Named named : genres.genres) {
            auto genre = std::ranges::find(genres_, named.fold, &Genre::fold);
            if (genre == genres_.end()) genre = genres_.insert(genres_.end(), Genre{named.fold});
            auto spelling = std::ranges::find(genre->spellings, named.text, &Spelling::text);
            if (spelling == genre->spellings.end()) {
                genre->spellings.push_back({named.text, 1, position_});
            } else {
                ++spelling->count;
            }
            // Two spellings of one genre on an album count the album once.
            if (genre->counted_at != position_ || genre->albums == 0) ++genre->albums;
            genre->counted_at = position_;
        }
        if (const auto year = shown_year(album)) {
            // The first album with a year sets both ends, as `value_or` falls back to that year.
            // 1975, 1969 and 1980 give 1969 to 1980; an album without a year changes nothing.
            first_year_ = std::min(first_year_.value_or(*year), *year);
            last_year_ = std::max(last_year_.value_or(*year), *year);
        }
    }

    /// A spelling of the group's name on the album counted last.
    void add_name(std::string_view spelling) { names_.add(spelling, position_); }

    // Ends the tally: names are moved out and genres reordered, so it can only be called on an
    // rvalue.
    LabelGroup group(std::string key, const GenreNames& names) && {
        LabelGroup group{.key = std::move(key), .releases = releases_};
        // The order is reversed on counts, so the minimum is the commonest spelling. Counts of 3,
        // 5 and 5, first seen at 0, 4 and 2, pick the last one.
        const auto most_met = std::ranges::min_element(names_.seen, [](const auto& a, const auto& b) {
            return a.count != b.count ? a.count > b.count : a.first_seen < b.first_seen;
        });
        if (most_met != names_.seen.end()) group.name = std::move(most_met->text);
        for (Genre& genre : genres_) {
            // A genre is created together with its first spelling, so there is always one to point
            // at. Equal counts go to the text that sorts first. The sort below reads `shown`, so
            // it must be set for every genre by then.
            genre.shown = &names.text(
                std::ranges::min_element(genre.spellings, [&](const Spelling& a, const Spelling& b) {
                    return a.count != b.count ? a.count > b.count : names.text(a.text) < names.text(b.text);
                })->text);
        }
        // With "Rock" on 7 albums and "Folk" and "Dub" on 4 each, the order is Rock, Dub, Folk.
        std::ranges::sort(genres_, [](const Genre& a, const Genre& b) {
            return a.albums != b.albums ? a.albums > b.albums : *a.shown < *b.shown;
        });
        for (std::size_t i = 0; i < std::min(shown_genres, genres_.size()); ++i) {
            group.genres.push_back(*genres_[i].shown);
        }
        group.first_year = first_year_;
        group.last_year = last_year_;
        return group;
    }

  private:
    struct Spelling {
        std::uint32_t text = 0;
        // Counts each mention, so an album that lists the same text twice adds two here but one to
        // `albums`.
        std::size_t count = 0;
        std::size_t first_seen = 0;
    };
    struct Genre {
        std::uint32_t fold = 0;
        std::vector<Spelling> spellings;
        std::size_t albums = 0;
        // The position of the last album counted in `albums`. Its initial 0 is also the first
        // album's position, hence the extra test for `albums == 0`.
        std::size_t counted_at = 0;
        const std::string* shown = nullptr;
    };

    Spellings names_;
    std::vector<Genre> genres_;
    std::uint64_t releases_ = 0;
    std::size_t position_ = 0;
    std::optional<std::uint16_t> first_year_;
    std::optional<std::uint16_t> last_year_;
};

}  // namespace

// `indices` alone decides which albums count; `key` only picks the labels that supply the name.
LabelGroup LabelGroup::collect(const AlbumList& albums, std::string_view key,
                               std::span<const AlbumIndex> indices) {
    Tally tally;
    GenreNames names;
    FoldedGenres genres;
    for (const AlbumIndex index : indices) {
        const Album& album = albums[index];
        genres.fold(album, names);
        tally.add_album(album, genres);
        for (const std::string& label : album.labels) {
            if (fold_key(label) == key) tally.add_name(trim(label));
        }
    }
    return std::move(tally).group(std::string(key), names);
}

std::vector<LabelGroup> label_groups(const Library& library, const AlbumLabels& labels) {
    // One pass over the albums in library order, each group's tally fed as its albums come: read in
    // the order of the groups, a large library's albums would leave the processor's cache each time.
    const std::span<const std::string_view> keys = labels.keys();
    // A tally sits at the number of its key, so `Filed::key` indexes both `tallies` and `keys`.
    std::vector<Tally> tallies(keys.size());
    GenreNames names;
    FoldedGenres genres;
    for (AlbumIndex index = 0; index < library.albums.size(); ++index) {
        const Album& album = library.albums[index];
        const std::span<const AlbumLabels::Filed> filed = labels.of(index);
        if (filed.empty()) continue;
        genres.fold(album, names);
        for (const AlbumLabels::Filed& key : filed) {
            if (key.texts == 0) continue;
            Tally& tally = tallies[key.key];
            // An album counts in full under each of its keys, so the releases of all groups
            // together can exceed the number of albums.
            tally.add_album(album, genres);
            // With a single text the name is at hand; otherwise the album's labels are folded
            // again to find those that match the key.
            if (key.texts == 1) {
                tally.add_name(trim(*key.first));
                continue;
            }
            for (const std::string& label : album.labels) {
                if (fold_key(label) == keys[key.key]) tally.add_name(trim(label));
            }
        }
    }

    std::vector<LabelGroup> groups;
    groups.reserve(keys.size() + 1);
    for (std::size_t key = 0; key < keys.size(); ++key)
        groups.push_back(std::move(tallies[key]).group(std::string(keys[key]), names));
    // Sorting waits until the tallies, matched to keys by position, have been used up. It comes
    // before the unlabelled group is added, whose empty key would otherwise sort first instead of
    // staying last.
    std::ranges::sort(groups, {}, &LabelGroup::key);
    if (!library.unlabelled->empty()) {
        groups.push_back(LabelGroup::collect(library.albums, "", *library.unlabelled));
        groups.back().name = "No label";
    }
    return groups;
}

std::vector<LabelGroup> Library::label_groups() const {
    // Unqualified, the name would find this member, which takes no arguments.
    return vantor::label_groups(*this, AlbumLabels(*this));
}

}  // namespace vantor
