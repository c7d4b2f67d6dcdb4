/*
 * Percent-encoding and form encoding, both built on one loop that keeps some bytes and writes the
 * rest as "%XX". The encoders differ only in what they keep, and forms also turn spaces into "+".
 * Decoding reverses this in the opposite order.
 */
#include "base/text.hpp"
#include "base/unicode.hpp"
#include "base/url.hpp"

namespace vantor {
namespace {

template <class Keep>
std::string encode_unless(std::string_view text, Keep keep) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        if (keep(c)) {
            encoded += c;
        } else {
            // Unsigned, so that the shift gives an index from 0 to 15: byte 0xE9 becomes "%E9".
            const auto byte = static_cast<unsigned char>(c);
            encoded += {'%', digits[byte >> 4], digits[byte & 15]};
        }
    }
    return encoded;
}

std::string keep_alphanumerics_and(std::string_view text, std::string_view others) {
    return encode_unless(text, [&](char c) { return is_ascii_alphanumeric(c) || contains(others, {&c, 1}); });
}

std::string form_decode(std::string_view text) {
    // Plus signs go first: a "%2B" decoded earlier would be mistaken for a space.
    return to_valid_utf8(percent_decode(replace_all(text, "+", " ")));
}

}  // namespace

std::string form_encode(std::string_view text) {
    // Spaces are kept for the replacement; a real "+" is "%2B" by then, so the two can't be
    // confused.
    return replace_all(keep_alphanumerics_and(text, "*-._ "), " ", "+");
}

std::string form_encode_pairs(const FormPairs& pairs) {
    std::string encoded;
    for (const auto& [name, value] : pairs) {
        if (!encoded.empty()) encoded += '&';
        encoded.append(form_encode(name)).append("=").append(form_encode(value));
    }
    return encoded;
}

FormPairs form_decode_pairs(std::string_view text) {
    FormPairs pairs;
    for (const auto piece : split(text, '&')) {
        if (piece.empty()) continue;
        // A piece without "=" is a name with an empty value.
        const auto [name, value] = split_once(piece, '=').value_or(std::pair(piece, std::string_view()));
        pairs.emplace_back(form_decode(name), form_decode(value));
    }
    return pairs;
}

std::string encode_path_segment(std::string_view text) {
    return keep_alphanumerics_and(text, "-._~");
}

std::string percent_encode(std::string_view text, std::string_view reserved) {
    // "%" is kept unless reserved, so text that is already encoded passes unchanged.
    return encode_unless(text, [&](char c) { return c >= ' ' && c <= '~' && !contains(reserved, {&c, 1}); });
}

std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char byte = 0;
        const char* digits = text.data() + i + 1;
        if (text[i] == '%' && i + 2 < text.size() &&
            std::from_chars(digits, digits + 2, byte, 16).ptr == digits + 2) {
            bytes += static_cast<char>(byte);
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

}  // namespace vantor
