/*
 * Checks how parse_query splits search text into typed terms and free words, and how
 * parse_num_range reads the numeric values. A recognised prefix with a usable value becomes a
 * term; other text falls through to the words, so mistyped syntax is still searched for. Ranges
 * are kept as inclusive bounds, either of which may be absent, and the last tests check how these
 * are shown and matched.
 */
#include "library/query/search_query.hpp"

#include <gmock/gmock.h>

#include <limits>

namespace vantor {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Kind = QueryTerm::Kind;

// Fields not given here keep their defaults, so comparing whole terms also checks that the parser
// set nothing else.
QueryTerm text_term(Kind kind, std::string text, bool negated = false) {
    return {.kind = kind, .text = std::move(text), .negated = negated};
}

QueryTerm range_term(Kind kind, std::optional<std::int64_t> min, std::optional<std::int64_t> max) {
    return {.kind = kind, .range = {min, max}};
}

QueryTerm flag_term(QueryFlag flag, bool negated = false) {
    return {.kind = Kind::Flag, .flag = flag, .negated = negated};
}

struct Case {
    std::string text;
    std::vector<QueryTerm> terms;
    std::vector<std::string> words;
};

TEST(SearchLanguage, ReadsTermsAndFreeWords) {
    // Quotes hold a value together and may be left unclosed. One leading minus negates a term, but
    // before a plain word or when doubled it is part of the word. Text is lower-cased and runs of
    // spaces shrink to one, except in catalogue numbers, where "NOVA  114" keeps both. Terms and
    // words each keep their order even when mixed.
    const Case cases[] = {
        {"", {}, {}},
        {" \t\u3000 ", {}, {}},
        {"\"\"", {}, {}},
        {"nova", {}, {"nova"}},
        {"Label:Nova", {text_term(Kind::Label, "nova")}, {}},
        {"\"LABEL: nova\"", {text_term(Kind::Label, "nova")}, {}},
        {"label:\"nova records\"", {text_term(Kind::Label, "nova records")}, {}},
        {"label:\"nova records", {text_term(Kind::Label, "nova records")}, {}},
        {"label: :nova", {}, {"label:", ":nova"}},
        {"-label:nova", {text_term(Kind::Label, "nova", true)}, {}},
        {"-nova --label:nova", {}, {"-nova", "--label:nova"}},
        {"label:nova:records", {text_term(Kind::Label, "nova:records")}, {}},
        {"artist:\"Paper  Moon Choir\"", {text_term(Kind::Artist, "paper moon choir")}, {}},
        {"\"Paper  Moon Choir\"", {}, {"paper", "moon", "choir"}},
        {"genre:\"Drum \u2019n\u2019 Bass\"", {text_term(Kind::Genre, "drum 'n' bass")}, {}},
        {"cat:\"NOVA  114\"", {text_term(Kind::CatNo, "nova  114")}, {}},
        {"F:FLAC r:Kettle t:EP",
         {text_term(Kind::Format, "flac"), text_term(Kind::Remixer, "kettle"),
          text_term(Kind::ReleaseType, "ep")},
         {}},
        {"is:HD has:labelled has:cat IS:new",
         {flag_term(QueryFlag::HiRes), flag_term(QueryFlag::Labelled), flag_term(QueryFlag::HasCatNo),
          flag_term(QueryFlag::Unplayed)},
         {}},
        {"is:vinyl", {}, {"is:vinyl"}},
        {"year:abc bpm:> Year:90S", {range_term(Kind::Year, 1990, 1999)}, {"year:abc", "bpm:>"}},
        {"-is:played nova label:x beats",
         {flag_term(QueryFlag::Played, true), text_term(Kind::Label, "x")},
         {"nova", "beats"}},
        {"label:\"nova records\" y:90s -f:mp3 is:fav",
         {text_term(Kind::Label, "nova records"), range_term(Kind::Year, 1990, 1999),
          text_term(Kind::Format, "mp3", true), flag_term(QueryFlag::Favourite)},
         {}},
        {"Caf\u00c9 \u0130stanbul", {}, {"caf\u00e9", "i\u0307stanbul"}},
        {"stars:5 p:0 b:120~4",
         {range_term(Kind::Rating, 5, 5), range_term(Kind::Plays, 0, 0), range_term(Kind::Bpm, 116, 124)},
         {}},
    };
    for (const auto& [text, terms, words] : cases) {
        // Both lists are checked for each text, so a piece cannot be lost or turn up in the wrong
        // one unnoticed.
        const SearchQuery query = parse_query(text);
        EXPECT_EQ(query.terms, terms) << text;
        EXPECT_EQ(query.words, words) << text;
    }
}

TEST(SearchLanguage, ReadsEveryFormOfRange) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    // Strict comparisons turn into inclusive bounds: >10 becomes 11 and up. At the limits of the
    // 64-bit type the bounds stop instead of overflowing, so 9223372036854775800s ends at the
    // maximum, not nine higher. A hyphen puts its two ends in order, while dots keep them as
    // written: 1999-1990 is swapped but 5..1 is not. A lone -5 is a negative number, and a number
    // too large for the type is rejected.
    const std::pair<std::string, std::optional<NumRange>> cases[] = {
        {"90s", NumRange{1990, 1999}},
        {"60s", NumRange{1960, 1969}},
        {"10s", NumRange{2010, 2019}},
        {"00s", NumRange{2000, 2009}},
        {"1980s", NumRange{1980, 1989}},
        {"1994", NumRange{1994, 1994}},
        {" 1994 ", NumRange{1994, 1994}},
        {"-5", NumRange{-5, -5}},
        {">=10", NumRange{10, {}}},
        {">10", NumRange{11, {}}},
        {"> 10", NumRange{11, {}}},
        {"<=3", NumRange{{}, 3}},
        {"<3", NumRange{{}, 2}},
        {"120~4", NumRange{116, 124}},
        {"120~-4", NumRange{116, 124}},
        {"1990..1999", NumRange{1990, 1999}},
        {"1990..=1999", NumRange{1990, 1999}},
        {"..1979", NumRange{{}, 1979}},
        {"2000..", NumRange{2000, {}}},
        {"5..1", NumRange{5, 1}},
        {"1999-1990", NumRange{1990, 1999}},
        {"1990 - 1999", NumRange{1990, 1999}},
        {">9223372036854775807", NumRange{max, {}}},
        {"<-9223372036854775808", NumRange{{}, min}},
        {"0~-9223372036854775808", NumRange{-max, max}},
        {"9223372036854775800s", NumRange{9223372036854775800, max}},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {">", std::nullopt},
        {"<=x", std::nullopt},
        {"..", std::nullopt},
        {"1~", std::nullopt},
        {"1..x", std::nullopt},
        {"-5-3", std::nullopt},
        {"5-", std::nullopt},
        {"s", std::nullopt},
        {"+-5", std::nullopt},
        {"9223372036854775808", std::nullopt},
    };
    for (const auto& [text, range] : cases) EXPECT_EQ(parse_num_range(text), range) << text;
}

TEST(SearchLanguage, LabelsRangesAsChipsShowThem) {
    // Equal bounds shrink to one number. The en dash keeps a range of negatives readable, as in -5
    // to -1, where a hyphen would blur with the signs.
    const std::pair<NumRange, std::string> cases[] = {
        {{1994, 1994}, "1994"},
        {{1990, 1999}, "1990\u20131999"},
        {{{}, 1979}, "\u22641979"},
        {{11, {}}, "\u226511"},
        {{}, "*"},
        {{-5, -1}, "-5\u2013-1"},
    };
    for (const auto& [range, label] : cases) EXPECT_EQ(range.label(), label);
    // The chip shows 11 rather than the 10 that was typed, because the strict sign is gone once
    // the range is stored.
    EXPECT_THAT(parse_query("plays:>10").terms.at(0).range.label(), "\u226511");
}

TEST(SearchLanguage, MatchesWithinRangesAsWritten) {
    EXPECT_TRUE((NumRange{1990, 1999}).contains(1990));
    EXPECT_FALSE((NumRange{1990, 1999}).contains(2000));
    // Bounds in the wrong order are not swapped, so such a range holds no number: 3 is below 5 and
    // also above 1.
    EXPECT_FALSE((NumRange{5, 1}).contains(3));
    EXPECT_TRUE((NumRange{{}, 3}).contains(std::numeric_limits<std::int64_t>::min()));
    EXPECT_THAT(parse_query("  ").words, IsEmpty());
    // Quotes inside a word are dropped without splitting it, and the quoted space still separates
    // free words, which gives ab and cd.
    EXPECT_THAT(parse_query("a\"b c\"d").words, ElementsAre("ab", "cd"));
}

}  // namespace
}  // namespace vantor
