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
        std::size_t first_seen = 0;
    };
    std::vector<Spelling> seen;

    void add(std::string_view text, std::size_t position) {
        const auto known = std::ranges::find(seen, text, &Spelling::text);
        if (known != seen.end()) {
            ++known->count;
        } else {
            seen.push_back({std::string(text), 1, position});
        }
    }
};

/// An album's genres with their fold keys, folded once for every group the album is in.
struct FoldedGenres {
    std::span<const std::string> texts;
    std::vector<std::string> folds;

    void fold(const Album& album) {
        texts = album.genres;
        folds.resize(texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) folds[i] = fold_key(texts[i]);
    }
};

/// What one group's albums add up to, taken album by album in library order.
class Tally {
  public:
    /// Counts `album` once, at the next position of the group.
    void add_album(const Album& album, const FoldedGenres& genres) {
        position_ = releases_++;
        for (std::size_t i = 0; i < genres.folds.size(); ++i) {
            const std::string& fold = genres.folds[i];
            auto genre = std::ranges::find(genres_, fold, &Genre::fold);
            if (genre == genres_.end()) genre = genres_.insert(genres_.end(), Genre{fold});
            genre->spellings.add(genres.texts[i], position_);
            // Two spellings of one genre on an album count the album once.
            if (genre->counted_at != position_ || genre->albums == 0) ++genre->albums;
            genre->counted_at = position_;
        }
        if (album.year) {
            first_year_ = std::min(first_year_.value_or(*album.year), *album.year);
            last_year_ = std::max(last_year_.value_or(*album.year), *album.year);
        }
    }

    /// A spelling of the group's name on the album counted last.
    void add_name(std::string_view spelling) { names_.add(spelling, position_); }

    LabelGroup group(std::string key) && {
        LabelGroup group{.key = std::move(key), .releases = releases_};
        const auto most_met = std::ranges::min_element(names_.seen, [](const auto& a, const auto& b) {
            return a.count != b.count ? a.count > b.count : a.first_seen < b.first_seen;
        });
        if (most_met != names_.seen.end()) group.name = std::move(most_met->text);
        for (Genre& genre : genres_) {
            genre.shown =
                std::move(std::ranges::min_element(genre.spellings.seen, [](const auto& a, const auto& b) {
                              return a.count != b.count ? a.count > b.count : a.text < b.text;
                          })->text);
        }
        std::ranges::sort(genres_, [](const Genre& a, const Genre& b) {
            return a.albums != b.albums ? a.albums > b.albums : a.shown < b.shown;
        });
        for (std::size_t i = 0; i < std::min(shown_genres, genres_.size()); ++i) {
            group.genres.push_back(std::move(genres_[i].shown));
        }
        group.first_year = first_year_;
        group.last_year = last_year_;
        return group;
    }

  private:
    struct Genre {
        std::string fold;
        Spellings spellings;
        std::size_t albums = 0;
        std::size_t counted_at = 0;
        std::string shown;
    };

    Spellings names_;
    std::vector<Genre> genres_;
    std::uint64_t releases_ = 0;
    std::size_t position_ = 0;
    std::optional<std::uint16_t> first_year_;
    std::optional<std::uint16_t> last_year_;
};

}  // namespace

LabelGroup LabelGroup::collect(std::span<const Album> albums, std::string_view key,
                               std::span<const AlbumIndex> indices) {
    Tally tally;
    FoldedGenres genres;
    for (const AlbumIndex index : indices) {
        const Album& album = albums[index];
        genres.fold(album);
        tally.add_album(album, genres);
        for (const std::string& label : album.labels) {
            if (fold_key(label) == key) tally.add_name(trim(label));
        }
    }
    return std::move(tally).group(std::string(key));
}

std::vector<LabelGroup> label_groups(const Library& library, const AlbumLabels& labels) {
    // One pass over the albums in library order, each group's tally fed as its albums come: read in
    // the order of the groups, a large library's albums would leave the processor's cache each time.
    const std::span<const std::string_view> keys = labels.keys();
    std::vector<Tally> tallies(keys.size());
    FoldedGenres genres;
    for (AlbumIndex index = 0; index < library.albums.size(); ++index) {
        const Album& album = library.albums[index];
        const std::span<const AlbumLabels::Filed> filed = labels.of(index);
        if (filed.empty()) continue;
        genres.fold(album);
        for (const AlbumLabels::Filed& key : filed) {
            if (key.texts == 0) continue;
            Tally& tally = tallies[key.key];
            tally.add_album(album, genres);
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
        groups.push_back(std::move(tallies[key]).group(std::string(keys[key])));
    std::ranges::sort(groups, {}, &LabelGroup::key);
    if (!library.unlabelled.empty()) {
        groups.push_back(LabelGroup::collect(library.albums, "", library.unlabelled));
        groups.back().name = "No label";
    }
    return groups;
}

std::vector<LabelGroup> Library::label_groups() const {
    return vantor::label_groups(*this, AlbumLabels(*this));
}

}  // namespace vantor
