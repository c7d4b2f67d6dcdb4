#pragma once

#include <string>
#include <string_view>

namespace vantor {

/// The key under which names, labels, genres and words are compared, grouped and sorted: lower case,
/// words joined by single spaces, curly apostrophes straight. Keys compare byte by byte.
///
/// Pure ASCII takes a single pass, in which only tab, line feed, form feed, carriage return and space
/// separate words (a vertical tab stays in its word); any other text splits at Unicode white space.
std::string fold_key(std::string_view text);

}  // namespace vantor
