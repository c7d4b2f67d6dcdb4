#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// All texts are UTF-8. Nothing here depends on the user's locale.

namespace vantor {

bool is_ascii(std::string_view text);
bool is_utf8(std::string_view text);

/// The text with U+FFFD in place of whatever is not UTF-8.
std::string to_valid_utf8(std::string_view bytes);

/// Decodes the character at `offset`, which must be inside the text, and moves past it.
/// A broken sequence reads as U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& offset);

std::u32string code_points(std::string_view text);
void append_utf8(std::string& text, char32_t code_point);

/// The number of code points.
std::size_t char_count(std::string_view text);

/// The first `count` code points.
std::string_view first_chars(std::string_view text, std::size_t count);

/// Unicode's White_Space property.
bool is_white_space(char32_t code_point);

/// Unicode's Alphabetic property, or any kind of number.
bool is_alphanumeric(char32_t code_point);

/// Canonically composed (NFC): "e" followed by a combining acute becomes "é", as most tag writers
/// store it; files tagged on a Mac often hold the decomposed form.
std::string compose(std::string_view text);
/// Whether `compose` would change nothing; cheap for text that is composed already.
bool is_composed(std::string_view text);

/// The full mappings: the length may change, so an offset into the result means nothing in `text`.
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

}  // namespace vantor
