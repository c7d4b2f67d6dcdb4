#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantor {

/// The first `bytes` bytes (4 to 8) of the SHA-256 digest of `text`, as lower-case hexadecimal digits.
/// Names folders and files after a text without holding any character of it.
std::string short_digest(std::string_view text, std::size_t bytes);

}  // namespace vantor
