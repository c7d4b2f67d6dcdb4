/*
 * Hashes the text with SHA-256 and spells the digest's leading bytes in hexadecimal, two digits a
 * byte.
 */
#include "offline/digest.hpp"

#include <openssl/sha.h>

#include <array>
#include <cassert>

namespace vantor {

std::string short_digest(std::string_view text, std::size_t bytes) {
    assert(bytes >= 4 && bytes <= 8);
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
    constexpr std::string_view hex = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        // The high four bits come first, so the byte 0x3a gives "3a".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xf];
    }
    return out;
}

}  // namespace vantor
