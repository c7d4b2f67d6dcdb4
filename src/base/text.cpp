/*
 * Cuts, searches, folds and parses text byte by byte, decoding code points only where Unicode
 * white space matters. Trimming and splitting copy no text: they narrow or slice the view they
 * were given, so the caller's bytes must outlive the result. Case folding here touches ASCII
 * letters alone and leaves the bytes of longer characters as they are.
 */
#include "base/text.hpp"

#include "base/unicode.hpp"

#include <algorithm>

namespace vantor {

std::string_view trim(std::string_view text) {
    return trim_end(trim_start(text));
}

std::string_view trim_start(std::string_view text) {
    while (!text.empty()) {
        std::size_t length = 0;
        if (!is_white_space(next_code_point(text, length))) break;
        text.remove_prefix(length);
    }
    return text;
}

std::string_view trim_end(std::string_view text) {
    while (!text.empty()) {
        // Steps back over continuation bytes to where the last character should begin; U+00A0,
        // stored as C2 A0, is thus read from C2.
        std::size_t start = text.size() - 1;
        while (start > 0 && (text[start] & 0xc0) == 0x80) --start;
        std::size_t end = start;
        // The decoded character must also reach the very end: in a space followed by a stray 0x80,
        // the space ends one byte early, so nothing is cut.
        if (!is_white_space(next_code_point(text, end)) || end != text.size()) break;
        text = text.substr(0, start);
    }
    return text;
}

std::string_view trim_end(std::string_view text, char unwanted) {
    while (text.ends_with(unwanted)) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    while (const auto halves = split_once(text, separator)) {
        pieces.push_back(halves->first);
        text = halves->second;
    }
    // What follows the last separator is a piece even when empty: "a,,b" gives "a", "" and "b",
    // and an empty text gives one empty piece.
    pieces.push_back(text);
    return pieces;
}

std::optional<std::pair<std::string_view, std::string_view>> split_once(std::string_view text,
                                                                        char separator) {
    const auto at = text.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    return std::pair(text.substr(0, at), text.substr(at + 1));
}

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t end = offset;
        if (!is_white_space(next_code_point(text, offset))) continue;
        // Between two neighbouring blanks `end` equals `start`, so no empty word is added.
        if (end > start) words.push_back(text.substr(start, end - start));
        start = offset;
    }
    if (start < text.size()) words.push_back(text.substr(start));
    return words;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string replaced;
    // An empty `from` is found at once and would never move the text on, so it ends the loop and
    // the text comes back unchanged. The search goes on behind each match: "aa" to "b" turns "aaa"
    // into "ba".
    for (auto at = text.find(from); !from.empty() && at != std::string_view::npos; at = text.find(from)) {
        replaced.append(text.substr(0, at)).append(to);
        text.remove_prefix(at + from.size());
    }
    return replaced.append(text);
}

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = ascii_lower(c);
    return lower;
}

std::string ascii_upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    }
    return upper;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::optional<double> parse_double(std::string_view text) {
    // `from_chars` takes no leading plus, so one is dropped. "+-5" keeps its plus and is refused
    // rather than read as -5.
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace vantor
