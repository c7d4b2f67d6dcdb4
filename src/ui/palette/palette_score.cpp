/*
 * Scores a typed text against one candidate in two stages: a byte test that refuses quickly, then
 * a greedy match over decoded characters. palette_match_score trims and lower-cases the texts for
 * fuzzy_word_score, which sums the scores of the query's words and then adjusts the sum for the
 * candidate as a whole. may_score makes the same byte test on a candidate still in pieces, so that
 * a caller can refuse it before joining it.
 */
#include "ui/palette/palette_score.hpp"

#include "base/text.hpp"
#include "base/unicode.hpp"

#include <algorithm>

namespace vantor::ui {

namespace {

constexpr std::int32_t first_char_score = 36;
constexpr std::int32_t after_word_char = 12;
constexpr std::int32_t after_separator = 30;
constexpr std::int32_t run_bonus = 16;
constexpr std::int32_t max_gap_penalty = 8;
constexpr std::int32_t substring_bonus = 22;

/// One word against the candidate's characters, greedily from the start.
std::optional<std::int32_t> word_score(std::string_view word, const std::u32string& chars) {
    // Each character takes the earliest place left and the match never goes back: "eq" in "ten eq"
    // takes the e of "ten" for 12, then q for 12 less a gap of 4, so 20, though starting at the
    // second e would give 58.
    std::size_t offset = 0;
    char32_t wanted = next_code_point(word, offset);
    bool matched_all = false;
    std::int32_t score = 0;
    std::optional<std::size_t> previous;
    const auto advance = [&] {
        if (offset >= word.size()) {
            matched_all = true;
        } else {
            wanted = next_code_point(word, offset);
        }
    };
    // Nothing stands before the first character to judge it by, hence a score of its own. `chars`
    // must not be empty; fuzzy_word_score refuses an empty candidate first.
    if (chars[0] == wanted) {
        score = first_char_score;
        previous = 0;
        advance();
    }
    for (std::size_t p = 1; p < chars.size() && !matched_all; ++p) {
        if (chars[p] != wanted) continue;
        const std::int32_t bonus = is_alphanumeric(chars[p - 1]) ? after_word_char : after_separator;
        std::int32_t term = 0;
        if (previous) {
            term = p == *previous + 1
                       ? run_bonus
                       : -static_cast<std::int32_t>(std::min<std::size_t>(p - *previous, max_gap_penalty));
        }
        score += bonus + term;
        previous = p;
        advance();
    }
    if (!matched_all) return std::nullopt;
    return score;
}

/// Whether the word's bytes appear in order in the candidate's: a character subsequence needs it,
/// and most candidates fail it long before their characters would be decoded.
bool may_match(std::string_view word, std::string_view candidate) {
    std::size_t at = 0;
    for (const char c : word) {
        at = candidate.find(c, at);
        if (at == std::string_view::npos) return false;
        // Steps past the byte just used, so a doubled letter needs two in the candidate.
        ++at;
    }
    return true;
}

}  // namespace

std::optional<std::int32_t> fuzzy_word_score(std::string_view query, std::string_view candidate,
                                             std::u32string& scratch) {
    if (query.empty()) return 0;
    const auto words = split_words(query);
    if (words.empty()) return 0;
    if (candidate.empty()) return std::nullopt;
    for (const std::string_view word : words) {
        if (!may_match(word, candidate)) return std::nullopt;
    }
    scratch.clear();
    for (std::size_t offset = 0; offset < candidate.size();)
        scratch.push_back(next_code_point(candidate, offset));
    std::int32_t total = 0;
    // Every word starts again at the candidate's first character, so words match in any order and
    // may share characters.
    for (const std::string_view word : words) {
        const auto score = word_score(word, scratch);
        if (!score) return std::nullopt;
        total += *score;
    }
    if (contains(candidate, query)) total += substring_bonus;
    // "eq" in "equalizer": 36 + 12 + 16, plus 22 as a substring, less 9 / 6 = 1, gives 85.
    return total - static_cast<std::int32_t>(scratch.size() / 6);
}

bool may_score(std::span<const std::string_view> words, std::span<const std::string_view> pieces) {
    // A word holds no space, so the spaces that join the pieces never take part.
    return std::ranges::all_of(words, [&](std::string_view word) {
        std::size_t piece = 0;
        std::size_t at = 0;
        for (const char c : word) {
            // A word may run on from one piece into the next: "ab" fits the pieces "xa" and "b",
            // as `piece` and `at` carry over from byte to byte.
            for (;; ++piece, at = 0) {
                if (piece == pieces.size()) return false;
                at = pieces[piece].find(c, at);
                if (at != std::string_view::npos) break;
            }
            ++at;
        }
        return true;
    });
}

std::optional<std::int32_t> palette_match_score(std::string_view query, std::string_view candidate) {
    const std::string_view trimmed = trim(query);
    if (trimmed.empty()) return 0;
    std::u32string scratch;
    return fuzzy_word_score(to_lower(trimmed), to_lower(candidate), scratch);
}

}  // namespace vantor::ui
