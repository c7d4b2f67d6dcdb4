#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// How well a typed text matches a candidate in the command palette: every word of the query must
// appear in the candidate as a subsequence; matches at word starts and in runs score higher, long
// candidates a little lower. Pure; safe from any thread.

namespace vantor::ui {

/// Both texts as shown. None when a word of the query does not match; 0 for a blank query.
std::optional<std::int32_t> palette_match_score(std::string_view query, std::string_view candidate);

/// The same for a query already trimmed and lower-cased and a lower-cased candidate. `scratch` is
/// the caller's, reused across calls so that a scan over many candidates allocates nothing.
std::optional<std::int32_t> fuzzy_word_score(std::string_view query, std::string_view candidate,
                                             std::u32string& scratch);

/// Whether `fuzzy_word_score` may score a candidate made of `pieces` joined by spaces, for the
/// `words` of its query: whether each word's bytes lie in order among the pieces' bytes. Most
/// candidates fail it, and need not be joined to be refused.
bool may_score(std::span<const std::string_view> words, std::span<const std::string_view> pieces);

}  // namespace vantor::ui
