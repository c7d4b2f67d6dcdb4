/*
 * Appends texts to a shared buffer and searches it as a whole, turning the byte offset of a hit
 * into a line number by binary search over the line starts.
 */
#include "library/text_lines.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

namespace vantor {

void TextLines::reserve(std::size_t lines, std::size_t bytes) {
    starts_.reserve(lines);
    text_.reserve(bytes);
}

void TextLines::shrink_to_fit() {
    starts_.shrink_to_fit();
    text_.shrink_to_fit();
}

void TextLines::add(std::string_view text) {
    assert(text_.size() + text.size() < std::numeric_limits<std::uint32_t>::max() &&
           "some 80 million tracks");
    // The start must be taken before the text is appended.
    starts_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_.append(text).push_back('\n');
}

std::size_t TextLines::find(std::string_view word, std::size_t from) const {
    const void* found = ::memmem(text_.data() + from, text_.size() - from, word.data(), word.size());
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text_.data())
                 : std::string::npos;
}

std::size_t TextLines::line_of(std::size_t offset) const {
    return static_cast<std::size_t>(std::ranges::upper_bound(starts_, offset) - starts_.begin() - 1);
}

std::size_t TextLines::next_holding(std::string_view word, std::size_t from) const {
    // Lets a caller go on from the line after the last hit without reading past `starts_`.
    if (from >= size()) return size();
    const std::size_t place = find(word, starts_[from]);
    return place == std::string::npos ? size() : line_of(place);
}

}  // namespace vantor
