/*
 * Splits a credit text into names in two stages, and separately drops repeated references. The
 * list separators run first, one after another, each over the pieces that the one before left.
 * Then the names that hold a feature word go through the feature separators in the same way.
 * Pieces stay in the order of the text throughout, trimmed and without empty ones.
 */
#include "library/artist_credit.hpp"

#include "base/text.hpp"
#include "base/unicode.hpp"
#include "library/fold_key.hpp"

#include <algorithm>
#include <array>

namespace vantor {
namespace {

// The slash needs its spaces, so "AC/DC" stays whole; a semicolon splits wherever it stands.
constexpr std::array<std::string_view, 4> list_separators{" \u2022 ", " \u00b7 ", " / ", ";"};

// Lower-case ASCII, each with a space at both ends.
constexpr std::array<std::string_view, 11> feature_separators{" featuring ", " feat. ",    " feat ",  " ft. ",
                                                              " ft ",        " presents ", " pres. ", " vs. ",
                                                              " vs ",        " with ",     " x "};

using Names = std::vector<std::string>;

bool any_contains(const Names& names, std::string_view part) {
    return std::ranges::any_of(names, [&](const std::string& name) { return contains(name, part); });
}

void append_trimmed(Names& names, std::string_view piece) {
    piece = trim(piece);
    if (!piece.empty()) names.emplace_back(piece);
}

/// Each name that holds `separator` gives way to its trimmed, non-empty parts.
Names split_each(Names names, std::string_view separator) {
    Names parts;
    parts.reserve(names.size() + 1);
    for (std::string& name : names) {
        if (!contains(name, separator)) {
            parts.push_back(std::move(name));
            continue;
        }
        // `rest` looks into `name`, which is moved from only on the path above.
        std::string_view rest = name;
        for (auto at = rest.find(separator); at != std::string_view::npos; at = rest.find(separator)) {
            append_trimmed(parts, rest.substr(0, at));
            rest.remove_prefix(at + separator.size());
        }
        // What follows the last separator is a part too; empty ones vanish, so "A;;B" gives "A"
        // and "B".
        append_trimmed(parts, rest);
    }
    return parts;
}

/// A text as characters that can match the ASCII feature words: each with its byte offset and its
/// lower-case form, or 0 when that form is not one character.
struct FoldedChars {
    // Holds one entry more than `lower`, the text's size at the end: "é x" gives 0, 2, 3, 4, as
    // "é" takes two bytes.
    std::vector<std::size_t> offsets;
    std::u32string lower;

    explicit FoldedChars(std::string_view text) {
        for (std::size_t offset = 0; offset < text.size();) {
            offsets.push_back(offset);
            const std::size_t start = offset;
            const char32_t c = next_code_point(text, offset);
            if (c < 0x80) {
                lower += static_cast<char32_t>(ascii_lower(static_cast<char>(c)));
                continue;
            }
            const std::u32string mapped = code_points(to_lower(text.substr(start, offset - start)));
            // Exactly one element per character keeps `lower` in step with `offsets`, even where
            // lower-casing makes several characters of one. No separator holds a 0, so such a
            // place cannot match.
            lower += mapped.size() == 1 ? mapped.front() : U'\0';
        }
        // Gives a match that reaches the text's last character an end offset to look up.
        offsets.push_back(text.size());
    }
};

/// The byte range of the first occurrence of `separator` at or after byte `from`, in any case.
std::optional<std::pair<std::size_t, std::size_t>> find_ignoring_case(std::string_view text,
                                                                      std::string_view separator,
                                                                      std::size_t from) {
    // In ASCII text bytes and characters agree, so no table of offsets is needed. Only the text's
    // side is lowered, which is why separators must be lower-case already.
    if (is_ascii(text)) {
        const auto hit = std::ranges::search(text.substr(from), separator,
                                             [](char a, char b) { return ascii_lower(a) == b; });
        if (hit.empty()) return std::nullopt;
        // Counted from the start of the whole text, not from `from`, as the caller cuts the whole
        // text with it.
        const std::size_t start = hit.begin() - text.begin();
        return std::pair(start, start + separator.size());
    }
    const FoldedChars chars(text);
    const std::u32string wanted(separator.begin(), separator.end());
    // Turns the byte offset into a character index: the first character that starts at or after
    // `from`.
    const auto first = std::ranges::lower_bound(chars.offsets, from) - chars.offsets.begin();
    const auto at = chars.lower.find(wanted, first);
    if (at == std::u32string::npos) return std::nullopt;
    return std::pair(chars.offsets[at], chars.offsets[at + wanted.size()]);
}

void split_at_feature(std::string_view text, std::string_view separator, Names& pieces) {
    std::size_t start = 0;
    while (const auto hit = find_ignoring_case(text, separator, start)) {
        append_trimmed(pieces, text.substr(start, hit->first - start));
        // The search goes on behind the separator's closing space, so that space cannot open
        // another match: "A x x B" splits at " x " into "A" and "x B".
        start = hit->second;
    }
    append_trimmed(pieces, text.substr(start));
}

// Spares a name without feature words the pass through all the separators.
bool has_feature_word(std::string_view name) {
    const std::string lower = to_lower(name);
    return std::ranges::any_of(feature_separators,
                               [&](std::string_view separator) { return contains(lower, separator); });
}

}  // namespace

std::vector<std::string> split_artist_credit(std::string_view credit) {
    const std::string_view trimmed = trim(credit);
    if (trimmed.empty()) return {};

    Names names{std::string(trimmed)};
    for (const std::string_view separator : list_separators) {
        if (any_contains(names, separator)) names = split_each(std::move(names), separator);
    }
    // Every feature separator holds spaces, so names without any are finished here.
    if (!any_contains(names, " ")) return names;

    Names result;
    result.reserve(names.size());
    for (std::string& name : names) {
        if (!contains(name, " ") || !has_feature_word(name)) {
            result.push_back(std::move(name));
            continue;
        }
        // Each separator splits what the earlier ones left: "A feat. B x C" becomes "A" and "B x
        // C" at " feat. ", then "A", "B" and "C" at " x ". A feature word that opens or ends a
        // trimmed name lacks one of its spaces and stays, as in "With You".
        Names work{std::move(name)};
        for (const std::string_view separator : feature_separators) {
            if (!any_contains(work, " ")) break;
            Names pieces;
            for (const std::string& piece : work) split_at_feature(piece, separator, pieces);
            work = std::move(pieces);
        }
        std::ranges::move(work, std::back_inserter(result));
    }
    return result;
}

std::vector<ArtistRef> dedupe_artist_refs(std::vector<ArtistRef> refs) {
    std::vector<ArtistRef> kept;
    kept.reserve(refs.size());
    std::vector<std::string> seen;
    for (ArtistRef& ref : refs) {
        std::string fold = fold_key(ref.name);
        // A name with an empty key is dropped even when it is the first, so the result can be
        // empty though `refs` was not. `seen` holds the keys of the references kept so far.
        if (fold.empty() || std::ranges::find(seen, fold) != seen.end()) continue;
        seen.push_back(std::move(fold));
        kept.push_back(std::move(ref));
    }
    return kept;
}

}  // namespace vantor
