#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What one page of the album browser shows. The keys are the library's keys: a label, genre or
// release type by its `fold_key`, an artist by its artist key.

namespace vantor {

/// One condition on the albums of a browse page: a filter chip, or what a scope selects.
struct BrowseFilter {
    enum class Kind : std::uint8_t {
        Label,
        ArtistScope,
        Genre,
        Decade,
        ReleaseType,
        Starred,
        Unplayed,
        Played,
        NoLabel
    };

    Kind kind = Kind::Starred;
    /// The key of Label, ArtistScope, Genre and ReleaseType.
    std::string key;
    /// The first year of a Decade.
    std::uint16_t decade = 0;

    static BrowseFilter label(std::string key) { return {Kind::Label, std::move(key)}; }
    static BrowseFilter artist(std::string key) { return {Kind::ArtistScope, std::move(key)}; }
    static BrowseFilter genre(std::string key) { return {Kind::Genre, std::move(key)}; }
    static BrowseFilter decade_of(std::uint16_t first_year) { return {Kind::Decade, {}, first_year}; }
    static BrowseFilter release_type(std::string key) { return {Kind::ReleaseType, std::move(key)}; }
    static BrowseFilter of(Kind kind) { return {kind}; }

    friend bool operator==(const BrowseFilter&, const BrowseFilter&) = default;
};

/// What a browse page is about.
struct BrowseScope {
    enum class Kind : std::uint8_t {
        All,
        Label,
        Artist,
        Genre,
        Decade,
        ReleaseType,
        Favourites,
        Unplayed,
        RecentlyPlayed
    };

    Kind kind = Kind::All;
    /// The key of Label, Artist, Genre and ReleaseType.
    std::string key;
    /// The first year of a Decade.
    std::uint16_t decade = 0;

    static BrowseScope of(Kind kind, std::string key = {}) { return {kind, std::move(key)}; }
    static BrowseScope decade_of(std::uint16_t first_year) { return {Kind::Decade, {}, first_year}; }

    /// The filter that the scope stands for; a Label scope with an empty key selects NoLabel.
    std::optional<BrowseFilter> to_filter() const;

    friend bool operator==(const BrowseScope&, const BrowseScope&) = default;
};

/// The album order of a browse page. Shuffle carries the seed of its permutation.
struct BrowseSortKey {
    enum class Kind : std::uint8_t {
        CatNo,
        Year,
        Artist,
        Title,
        Added,
        Plays,
        LastPlayed,
        Rating,
        Label,
        Genre,
        Type,
        Shuffle
    };

    Kind kind = Kind::CatNo;
    /// Shuffle only.
    std::uint64_t seed = 0;

    static constexpr BrowseSortKey shuffle(std::uint64_t seed) { return {Kind::Shuffle, seed}; }

    /// The direction that a column header gives: descending for Year, Added, Plays, LastPlayed, Rating.
    bool default_descending() const;

    friend bool operator==(const BrowseSortKey& a, const BrowseSortKey& b) {
        return a.kind == b.kind && (a.kind != Kind::Shuffle || a.seed == b.seed);
    }
};

enum class BrowseGroup : std::uint8_t { None, Artist, Year };

/// Also the preference `default_view_mode`.
enum class ViewMode : std::uint8_t { Grid, Contact, Table, Split };

struct BrowseState {
    BrowseSortKey sort;
    /// Not used by Shuffle.
    bool descending = false;
    /// The chips the user added, in the order added.
    std::vector<BrowseFilter> filters;
    BrowseScope scope;
    BrowseGroup group = BrowseGroup::None;
    ViewMode view_mode = ViewMode::Grid;

    /// The scope's filter first, when it has one, then every chip in order.
    std::vector<BrowseFilter> query_filters() const;

    friend bool operator==(const BrowseState&, const BrowseState&) = default;
};

/// A browse page with that order, scope and layout, no chips and no grouping.
BrowseState browse_of(BrowseSortKey::Kind sort, bool descending, BrowseScope scope, ViewMode mode);

}  // namespace vantor
