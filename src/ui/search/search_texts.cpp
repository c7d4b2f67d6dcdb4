/*
 * Builds the short texts of the search page and edits the query as plain text, without parsing it.
 * A parsed term becomes a chip through `caption`, while the quick filters work on the raw words:
 * `query_has_term` decides whether `toggle_query_term` adds a term or takes it away. Whole words
 * are compared, so "is:favourite" does not count as "is:fav".
 */
#include "ui/search/search_texts.hpp"

#include "base/text.hpp"

#include <fmt/format.h>

namespace vantor::ui {

namespace {

std::string_view flag_caption(QueryFlag flag) {
    switch (flag) {
        case QueryFlag::Unplayed: return "UNPLAYED";
        case QueryFlag::Played: return "PLAYED";
        case QueryFlag::Favourite: return "FAVOURITE";
        case QueryFlag::HiRes: return "HI-RES";
        case QueryFlag::HasCatNo: return "HAS CAT#";
        case QueryFlag::Labelled: return "LABELLED";
    }
    // Reached only by a value without a case above: a new flag needs its own case, or its chip
    // stays blank.
    return "";
}

std::string caption(const QueryTerm& term) {
    using Kind = QueryTerm::Kind;
    switch (term.kind) {
        case Kind::Label: return fmt::format("LABEL: {}", term.text);
        case Kind::Artist: return fmt::format("ARTIST: {}", term.text);
        case Kind::Remixer: return fmt::format("REMIXER: {}", term.text);
        case Kind::CatNo: return fmt::format("CAT#: {}", term.text);
        case Kind::Genre: return fmt::format("GENRE: {}", term.text);
        case Kind::ReleaseType: return fmt::format("TYPE: {}", term.text);
        case Kind::Format: return fmt::format("FMT: {}", ascii_upper(term.text));
        case Kind::Year: return fmt::format("YEAR: {}", term.range.label());
        case Kind::Bpm: return fmt::format("BPM: {}", term.range.label());
        case Kind::Plays: return fmt::format("PLAYS: {}", term.range.label());
        case Kind::Rating: return fmt::format("RATING: {}", term.range.label());
        case Kind::Flag: return std::string(flag_caption(term.flag));
    }
    return {};
}

}  // namespace

std::string term_chip(const QueryTerm& term) {
    // The brackets matter: without them `+` would bind first and a negated term would lose its
    // caption.
    return (term.negated ? "NOT " : "") + caption(term);
}

bool query_has_term(std::string_view query, std::string_view term) {
    for (const std::string_view piece : split_words(query)) {
        if (equals_ignoring_ascii_case(piece, term)) return true;
    }
    return false;
}

std::string toggle_query_term(std::string_view query, std::string_view term) {
    if (!query_has_term(query, term)) {
        const std::string_view base = trim(query);
        return base.empty() ? std::string(term) : fmt::format("{} {}", base, term);
    }
    std::vector<std::string_view> kept;
    for (const std::string_view piece : split_words(query)) {
        // Each copy goes, whatever its case: taking "is:fav" from "warp IS:FAV is:fav" leaves
        // "warp".
        if (!equals_ignoring_ascii_case(piece, term)) kept.push_back(piece);
    }
    return join(kept, " ");
}

std::string result_header(std::string_view group, std::size_t count, std::size_t cap) {
    // A count equal to the cap also reads FIRST, as more may match beyond it. With a cap of 120,
    // 119 found gives the plain number.
    return count >= cap ? fmt::format("{} · FIRST {}", group, cap) : fmt::format("{} · {}", group, count);
}

}  // namespace vantor::ui
