#include "ui/palette/palette_score.hpp"

#include "base/text.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <array>

namespace vantor::ui {
namespace {

TEST(PaletteScore, RewardsWordStartsAndRunsAndPenalisesGapsAndLength) {
    struct Case {
        std::string_view query;
        std::string_view candidate;
        std::optional<std::int32_t> score;
    };
    const Case cases[] = {
        {"set", "Settings", 113},
        {"mini", "Mini Player", 141},
        {"s", "Settings", 57},
        {"rl", "Resync Library", 57},
        // The "e" of "toggle" is taken, not the one that starts "equalizer".
        {"tog eq", "Toggle Equalizer", 111},
        {"  SET ", "Settings", 113},
        {"xyz", "Settings", std::nullopt},
        {"   ", "anything", 0},
        {"", "", 0},
        {"a", "", std::nullopt},
        // Only a word's first character is compared with the candidate's first.
        {"et", "tet", 12 + 12 + 16 + 22},
        // "İ" lower-cases to two characters, which the length penalty counts.
        {"x", "İİİ x", 30 + 22 - 8 / 6},
        // Final sigma: "ΟΔΟΣ" is "οδος".
        {"οδος", "ΟΔΟΣ", 36 + 28 + 28 + 28 + 22},
        {"ab", "a-------------------------------b", 36 + 30 - 8 - 33 / 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(palette_match_score(c.query, c.candidate), c.score) << c.query << " / " << c.candidate;
    }
}

TEST(PaletteScore, TheFastFormReusesOneBufferAndAgreesWithTheFullOne) {
    std::u32string scratch;
    EXPECT_EQ(fuzzy_word_score("set", "settings", scratch), 113);
    EXPECT_EQ(fuzzy_word_score("res lib", "resync library", scratch),
              palette_match_score("Res Lib", "Resync Library"));
    EXPECT_EQ(fuzzy_word_score("", "x", scratch), 0);
}

TEST(PaletteScore, RefusesInPiecesOnlyWhatItWouldRefuseJoined) {
    using Pieces = std::array<std::string_view, 3>;
    struct Case {
        std::string_view query;
        Pieces pieces;
    };
    const Case cases[] = {
        {"night", {"night drive", "", ""}},
        // A word's letters may run from one piece into the next, as they would through a space.
        {"drma", {"drive", "paper moon", "x"}},
        {"dx", {"drive", "", "x"}},
        {"xd", {"drive", "paper", "x"}},
        {"moon drive", {"drive", "paper moon", ""}},
        {"moon zz", {"drive", "paper moon", ""}},
        {"", {"a", "b", "c"}},
        {"a", {"", "", ""}},
    };
    std::u32string scratch;
    std::string joined;
    for (const Case& c : cases) {
        joined = fmt::format("{} {} {}", c.pieces[0], c.pieces[1], c.pieces[2]);
        const std::vector<std::string_view> words = split_words(c.query);
        EXPECT_EQ(may_score(words, c.pieces), fuzzy_word_score(c.query, joined, scratch).has_value())
            << c.query << " / " << joined;
    }
}

}  // namespace
}  // namespace vantor::ui
