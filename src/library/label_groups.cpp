#include "library/fold_key.hpp"
#include "library/library.hpp"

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

}  // namespace

LabelGroup LabelGroup::collect(std::span<const Album> albums, std::string_view key,
                               std::span<const AlbumIndex> indices) {
    LabelGroup group{.key = std::string(key), .releases = indices.size()};

    Spellings names;
    struct Genre {
        std::string fold;
        Spellings spellings;
        std::size_t albums = 0;
        std::string shown;
    };
    std::vector<Genre> genres;

    for (std::size_t position = 0; position < indices.size(); ++position) {
        const Album& album = albums[indices[position]];
        for (const std::string& label : album.labels) {
            if (fold_key(label) == key) names.add(trim(label), position);
        }
        std::vector<std::size_t> counted;
        for (const std::string& text : album.genres) {
            std::string fold = fold_key(text);
            auto genre = std::ranges::find(genres, fold, &Genre::fold);
            if (genre == genres.end()) genre = genres.insert(genres.end(), Genre{std::move(fold)});
            genre->spellings.add(text, position);
            const std::size_t at = genre - genres.begin();
            if (std::ranges::find(counted, at) == counted.end()) {
                counted.push_back(at);
                ++genre->albums;
            }
        }
        if (album.year) {
            group.first_year = std::min(group.first_year.value_or(*album.year), *album.year);
            group.last_year = std::max(group.last_year.value_or(*album.year), *album.year);
        }
    }

    const auto most_met = std::ranges::min_element(names.seen, [](const auto& a, const auto& b) {
        return a.count != b.count ? a.count > b.count : a.first_seen < b.first_seen;
    });
    if (most_met != names.seen.end()) group.name = most_met->text;

    for (Genre& genre : genres) {
        genre.shown = std::ranges::min_element(genre.spellings.seen, [](const auto& a, const auto& b) {
                          return a.count != b.count ? a.count > b.count : a.text < b.text;
                      })->text;
    }
    std::ranges::sort(genres, [](const Genre& a, const Genre& b) {
        return a.albums != b.albums ? a.albums > b.albums : a.shown < b.shown;
    });
    for (std::size_t i = 0; i < std::min(shown_genres, genres.size()); ++i) {
        group.genres.push_back(std::move(genres[i].shown));
    }
    return group;
}

std::vector<LabelGroup> Library::label_groups() const {
    std::vector<LabelGroup> groups;
    groups.reserve(by_label.size() + 1);
    for (const auto& [key, indices] : by_label) groups.push_back(LabelGroup::collect(albums, key, indices));
    std::ranges::sort(groups, {}, &LabelGroup::key);
    if (!unlabelled.empty()) {
        groups.push_back(LabelGroup::collect(albums, "", unlabelled));
        groups.back().name = "No label";
    }
    return groups;
}

}  // namespace vantor
