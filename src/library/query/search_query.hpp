#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The search language of the search field, the palette and saved searches: key:value terms, each of
// which may be negated with a leading "-", and free words. Every text is a query; what is not a term
// is free words. Pure; safe from any thread.

namespace vantor {

/// An inclusive range of whole numbers, open at an absent end. `min` may exceed `max`, which matches
/// nothing: the bounds stand as the user wrote them.
struct NumRange {
    std::optional<std::int64_t> min;
    std::optional<std::int64_t> max;

    bool contains(std::int64_t value) const { return (!min || value >= *min) && (!max || value <= *max); }

    /// As a chip shows it: "120", "1990–1999", "≥11", "≤1979".
    std::string label() const;

    friend bool operator==(const NumRange&, const NumRange&) = default;
};

enum class QueryFlag : std::uint8_t { Unplayed, Played, Favourite, HiRes, HasCatNo, Labelled };

struct QueryTerm {
    enum class Kind : std::uint8_t {
        Label,
        Artist,
        Remixer,
        CatNo,
        Genre,
        ReleaseType,
        Format,
        Year,
        Bpm,
        Plays,
        Rating,
        Flag
    };

    Kind kind = Kind::Label;
    /// The value of the text kinds: folded, except CatNo and Format, which are only lower-cased.
    std::string text;
    /// Year, Bpm, Plays and Rating.
    NumRange range;
    /// Flag.
    QueryFlag flag = QueryFlag::Unplayed;
    bool negated = false;

    friend bool operator==(const QueryTerm&, const QueryTerm&) = default;
};

struct SearchQuery {
    /// In the order in which they stand in the text.
    std::vector<QueryTerm> terms;
    /// Folded, never empty, without spaces, in the order in which they stand in the text.
    std::vector<std::string> words;

    bool empty() const { return terms.empty() && words.empty(); }

    friend bool operator==(const SearchQuery&, const SearchQuery&) = default;
};

/// Never fails: a token that does not read as a term becomes free words.
SearchQuery parse_query(std::string_view text);

/// The value of a numeric term: "1994", "90s", ">10", "<=3", "120~4", "1990..1999", "..1979",
/// "1999-1990". Nothing when the text is none of these.
std::optional<NumRange> parse_num_range(std::string_view value);

}  // namespace vantor
