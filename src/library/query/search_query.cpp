/*
 * Reads search text into a SearchQuery in one pass: the text is cut into tokens, each token is
 * tried as a key:value term, and a token refused at any step falls back to folded free words.
 * Numeric values go through parse_num_range, which tells the written forms apart by their markers
 * and hands each to its own reader. Refusal travels upward as an empty optional, so no input
 * raises an error here. The helpers share no state beyond the two constant word tables.
 */
#include "library/query/search_query.hpp"

#include "base/text.hpp"
#include "base/unicode.hpp"
#include "library/fold_key.hpp"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <utility>

namespace vantor {
namespace {

using Kind = QueryTerm::Kind;
using Limits = std::numeric_limits<std::int64_t>;

// Names are matched against a lower-cased key, so an entry with a capital could never be found.
constexpr std::array<std::pair<std::string_view, Kind>, 30> keys{{
    {"l", Kind::Label},         {"label", Kind::Label},      {"a", Kind::Artist},
    {"artist", Kind::Artist},   {"r", Kind::Remixer},        {"remix", Kind::Remixer},
    {"remixer", Kind::Remixer}, {"c", Kind::CatNo},          {"cat", Kind::CatNo},
    {"catno", Kind::CatNo},     {"g", Kind::Genre},          {"genre", Kind::Genre},
    {"t", Kind::ReleaseType},   {"type", Kind::ReleaseType}, {"release", Kind::ReleaseType},
    {"f", Kind::Format},        {"fmt", Kind::Format},       {"ext", Kind::Format},
    {"format", Kind::Format},   {"y", Kind::Year},           {"year", Kind::Year},
    {"b", Kind::Bpm},           {"bpm", Kind::Bpm},          {"p", Kind::Plays},
    {"play", Kind::Plays},      {"plays", Kind::Plays},      {"stars", Kind::Rating},
    {"rating", Kind::Rating},   {"is", Kind::Flag},          {"has", Kind::Flag},
}};

// "is" and "has" share this table, so "is:label" and "has:label" mean the same. Some words are
// also keys, and the side of the colon decides: "cat:12" looks for a catalogue number, "has:cat"
// asks whether there is one.
constexpr std::array<std::pair<std::string_view, QueryFlag>, 19> flag_words{{
    {"new", QueryFlag::Unplayed},       {"unspun", QueryFlag::Unplayed},
    {"unplayed", QueryFlag::Unplayed},  {"spun", QueryFlag::Played},
    {"played", QueryFlag::Played},      {"fav", QueryFlag::Favourite},
    {"loved", QueryFlag::Favourite},    {"starred", QueryFlag::Favourite},
    {"favorite", QueryFlag::Favourite}, {"favourite", QueryFlag::Favourite},
    {"hd", QueryFlag::HiRes},           {"hires", QueryFlag::HiRes},
    {"hi-res", QueryFlag::HiRes},       {"24bit", QueryFlag::HiRes},
    {"lossless+", QueryFlag::HiRes},    {"cat", QueryFlag::HasCatNo},
    {"catno", QueryFlag::HasCatNo},     {"label", QueryFlag::Labelled},
    {"labelled", QueryFlag::Labelled},
}};

template <class Table>
auto look_up(const Table& table, std::string_view word) -> std::optional<decltype(table[0].second)> {
    // Reached by a token such as ":nova", whose key is empty: it is no term and ends up as free
    // words.
    if (word.empty()) return std::nullopt;
    for (const auto& [name, value] : table) {
        if (name == word) return value;
    }
    return std::nullopt;
}

/// Splits at white space outside double quotes. Quotes only group; they never reach a token.
std::vector<std::string> tokens_of(std::string_view text) {
    std::vector<std::string> tokens;
    std::string token;
    bool quoted = false;
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t start = offset;
        const char32_t c = next_code_point(text, offset);
        if (c == U'"') {
            // A quote may open in the middle of a token, so label:"deep blue" stays one token,
            // label:deep blue. One that is never closed holds the rest of the text together.
            quoted = !quoted;
        } else if (!quoted && is_white_space(c)) {
            // The exchange leaves the token empty for the next one, and the check keeps runs of
            // white space from yielding empty tokens.
            if (!token.empty()) tokens.push_back(std::exchange(token, {}));
        } else {
            // Copies the character's own bytes from the source, so nothing has to be encoded
            // again.
            token += text.substr(start, offset - start);
        }
    }
    if (!token.empty()) tokens.push_back(std::move(token));
    return tokens;
}

std::optional<std::int64_t> integer(std::string_view text) {
    return parse_integer<std::int64_t>(text);
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells
    // which end was passed.
    return b > 0 ? Limits::max() : Limits::min();
}

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? Limits::max() : Limits::min();
}

/// "90s" is 1990 to 1999, "10s" 2010 to 2019, "1980s" 1980 to 1989.
std::optional<NumRange> decade_range(std::string_view t) {
    // A lone "s" has no number before it.
    if (char_count(t) < 2 || !t.ends_with('s')) return std::nullopt;
    const auto n = integer(t.substr(0, t.size() - 1));
    if (!n) return std::nullopt;
    std::int64_t first = 0;
    // Three digits or more are a full year, cut down to its decade: 1985 gives 1980. Shorter
    // numbers below 30 fall in the 2000s, the others in the 1900s: "25s" starts at 2020, "30s" at
    // 1930.
    if (*n >= 100) {
        first = *n - *n % 10;
    } else if (*n < 30) {
        first = 2000 + *n / 10 * 10;
    } else {
        first = 1900 + *n - *n % 10;
    }
    return NumRange{first, saturating_add(first, 9)};
}

std::optional<NumRange> bound_range(std::string_view t) {
    struct Bound {
        std::string_view prefix;
        bool lower;
        std::int64_t step;
    };
    // The two-character signs must come first: ">" would also match ">=10" and leave "=10" to be
    // read as the number.
    constexpr std::array<Bound, 4> bounds{
        {{">=", true, 0}, {">", true, 1}, {"<=", false, 0}, {"<", false, -1}}};
    for (const auto& [prefix, lower, step] : bounds) {
        if (!t.starts_with(prefix)) continue;
        const auto n = integer(trim(t.substr(prefix.size())));
        if (!n) return std::nullopt;
        // Ranges are inclusive, so a strict sign moves the bound by one whole number: ">10" starts
        // at 11, "<1980" ends at 1979.
        const std::int64_t bound = saturating_add(*n, step);
        return lower ? NumRange{bound, std::nullopt} : NumRange{std::nullopt, bound};
    }
    return std::nullopt;
}

NumRange around(std::int64_t centre, std::int64_t spread) {
    // The sign of the spread is dropped, so "120~4" and "120~-4" both ask for 116 to 124. The
    // lowest integer has no positive counterpart, and negating it would overflow, hence its own
    // case.
    const std::int64_t width = spread == Limits::min() ? Limits::max() : (spread < 0 ? -spread : spread);
    return {saturating_sub(centre, width), saturating_add(centre, width)};
}

// The text must contain "..", which parse_num_range checks first; without it the offset past the
// dots would be meaningless. Ends are not swapped: "1999..1990" matches nothing, whereas the dash
// form puts them in order.
std::optional<NumRange> span_range(std::string_view t) {
    const std::size_t dots = t.find("..");
    std::string_view low = trim(t.substr(0, dots));
    std::string_view high = t.substr(dots + 2);
    // Accepts "1990..=1999" as the same span.
    if (high.starts_with('=')) high.remove_prefix(1);
    high = trim(high);
    if (low.empty() && high.empty()) return std::nullopt;
    NumRange range;
    // Assigns and tests at once: an empty side stays open, but a side that is present and
    // unreadable refuses the whole value.
    if (!low.empty() && !(range.min = integer(low))) return std::nullopt;
    if (!high.empty() && !(range.max = integer(high))) return std::nullopt;
    return range;
}

/// "1999-1990": two numbers around a dash, in either order. Nothing when the text is not of this form.
std::optional<NumRange> dash_range(std::string_view t) {
    const std::size_t dash = t.find('-');
    // A dash at the very start is a sign, not a separator, so "-5" is left to the single-number
    // reading.
    if (dash == std::string_view::npos || dash == 0 || dash == t.size() - 1) return std::nullopt;
    const auto a = integer(trim(t.substr(0, dash)));
    const auto b = integer(trim(t.substr(dash + 1)));
    if (!a || !b) return std::nullopt;
    return NumRange{std::min(*a, *b), std::max(*a, *b)};
}

std::optional<QueryTerm> term_of(std::string_view token) {
    QueryTerm term;
    // The dash negates only when a colon follows; "-ambient" stays a free word. Only this local
    // view loses the dash, so a token refused further down still reaches parse_query whole.
    if (token.starts_with('-') && contains(token.substr(1), ":")) {
        term.negated = true;
        token.remove_prefix(1);
    }
    const auto parts = split_once(token, ':');
    if (!parts) return std::nullopt;
    const std::string_view value = trim(parts->second);
    // "label:" with nothing after it is not yet a term and searches as a word.
    if (value.empty()) return std::nullopt;
    const auto kind = look_up(keys, to_lower(trim(parts->first)));
    if (!kind) return std::nullopt;
    term.kind = *kind;
    switch (term.kind) {
        case Kind::CatNo:
        case Kind::Format: term.text = to_lower(value); break;
        case Kind::Year:
        case Kind::Bpm:
        case Kind::Plays:
        case Kind::Rating: {
            const auto range = parse_num_range(value);
            if (!range) return std::nullopt;
            term.range = *range;
            break;
        }
        case Kind::Flag: {
            const auto flag = look_up(flag_words, to_lower(value));
            if (!flag) return std::nullopt;
            term.flag = *flag;
            break;
        }
        // Label, Artist, Remixer, Genre and ReleaseType. A value that folds to nothing would leave
        // the term without text to compare, so it is refused.
        default:
            term.text = fold_key(value);
            if (term.text.empty()) return std::nullopt;
    }
    return term;
}

}  // namespace

// Tests whether an end is present, not its value, so a bound of 0 is still shown.
std::string NumRange::label() const {
    if (min && max) return *min == *max ? fmt::format("{}", *min) : fmt::format("{}\u2013{}", *min, *max);
    if (min) return fmt::format("\u2265{}", *min);
    if (max) return fmt::format("\u2264{}", *max);
    return "*";
}

std::optional<NumRange> parse_num_range(std::string_view value) {
    const std::string lowered = to_lower(trim(value));
    const std::string_view t = lowered;
    if (t.empty()) return std::nullopt;
    // Decade and dash readings fall through when they fail, since their letter or sign proves
    // little. Once "<", ">", "~" or ".." is seen, that reader's answer is final.
    if (auto decade = decade_range(t)) return decade;
    if (t.starts_with('>') || t.starts_with('<')) return bound_range(t);
    if (const auto tilde = split_once(t, '~')) {
        const auto centre = integer(trim(tilde->first));
        const auto spread = integer(trim(tilde->second));
        if (!centre || !spread) return std::nullopt;
        return around(*centre, *spread);
    }
    if (contains(t, "..")) return span_range(t);
    if (auto dashed = dash_range(t)) return dashed;
    if (const auto n = integer(t)) return NumRange{*n, *n};
    return std::nullopt;
}

SearchQuery parse_query(std::string_view text) {
    SearchQuery query;
    for (const std::string& token : tokens_of(text)) {
        if (auto term = term_of(token)) {
            query.terms.push_back(std::move(*term));
            continue;
        }
        const std::string folded = fold_key(token);
        // A quoted phrase that is no term is cut here too: "deep blue" gives two words, which need
        // not stand together.
        for (const std::string_view word : split(folded, ' ')) {
            if (!word.empty()) query.words.emplace_back(word);
        }
    }
    return query;
}

}  // namespace vantor
