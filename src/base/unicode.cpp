/*
 * Decodes, checks, classifies and normalizes UTF-8, with ICU and simdjson doing the Unicode work.
 * Walks over a text go through `next_code_point`, which moves a byte offset along and turns
 * ill-formed bytes into U+FFFD, so callers need not validate first. Case mapping and composition
 * take a short way for ASCII, and hand back the text unchanged when ICU reports an error.
 */
#include "base/unicode.hpp"

#include "base/text.hpp"

#include <simdjson.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>

namespace vantor {
namespace {

using CaseMapping = void(const char*, uint32_t, icu::StringPiece, icu::ByteSink&, icu::Edits*, UErrorCode&);

// The empty locale asks for the root rules, so results do not hang on the user's language. The
// mapped text may differ in length, as "ß" becomes "SS" in upper case, so it goes through a
// growing sink.
std::string map_case(std::string_view text, CaseMapping* mapping) {
    std::string mapped;
    icu::StringByteSink<std::string> sink(&mapped, static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    mapping("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr, status);
    return U_SUCCESS(status) ? mapped : std::string(text);
}

}  // namespace

bool is_ascii(std::string_view text) {
    return std::ranges::all_of(text, [](unsigned char byte) { return byte < 0x80; });
}

bool is_utf8(std::string_view text) {
    return simdjson::validate_utf8(text.data(), text.size());
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    // U+FFFD takes three bytes, so one stray byte grows to three and the text may outgrow what was
    // reserved.
    for (std::size_t offset = 0; offset < bytes.size();) append_utf8(text, next_code_point(bytes, offset));
    return text;
}

// `offset` must lie before the end of `text`, since the macro reads a byte before it checks any
// bound. It always moves on by at least one byte, which is what ends the loops built on it.
char32_t next_code_point(std::string_view text, std::size_t& offset) {
    UChar32 code_point = 0;
    U8_NEXT_OR_FFFD(reinterpret_cast<const uint8_t*>(text.data()), offset, text.size(), code_point);
    return static_cast<char32_t>(code_point);
}

std::u32string code_points(std::string_view text) {
    std::u32string decoded;
    decoded.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) decoded += next_code_point(text, offset);
    return decoded;
}

void append_utf8(std::string& text, char32_t code_point) {
    std::array<char, U8_MAX_LENGTH> bytes{};
    std::size_t length = 0;
    // The macro checks neither the code point nor the room, so `code_point` must be a valid one;
    // the array holds the longest encoding.
    U8_APPEND_UNSAFE(bytes, length, code_point);
    text.append(bytes.data(), length);
}

std::size_t char_count(std::string_view text) {
    // Each character has one byte that is not a continuation byte, so "é", two bytes long, counts
    // as one without decoding.
    return std::ranges::count_if(text, [](char byte) { return !U8_IS_TRAIL(byte); });
}

std::string_view first_chars(std::string_view text, std::size_t count) {
    std::size_t offset = 0;
    // Stops on a character boundary, or at the end when the text has fewer than `count`.
    for (; count > 0 && offset < text.size(); --count) next_code_point(text, offset);
    return text.substr(0, offset);
}

bool is_white_space(char32_t code_point) {
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
    if (code_point < 0x80) return code_point == ' ' || (code_point >= '\t' && code_point <= '\r');
    return u_isUWhiteSpace(static_cast<UChar32>(code_point)) != 0;
}

bool is_alphanumeric(char32_t code_point) {
    const auto character = static_cast<UChar32>(code_point);
    // The mask spans all number categories, so "½" and Roman numeral signs pass as well as digits.
    return u_isUAlphabetic(character) != 0 || (U_GET_GC_MASK(character) & U_GC_N_MASK) != 0;
}

bool is_composed(std::string_view text) {
    if (is_ascii(text)) return true;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // An error counts as composed, which makes `compose` leave the text alone. The instance
    // belongs to ICU and must not be deleted.
    if (U_FAILURE(status)) return true;
    const bool composed =
        nfc->isNormalizedUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), status);
    return U_FAILURE(status) || composed;
}

std::string compose(std::string_view text) {
    // Only text that needs it is rewritten: "e" followed by U+0301, three bytes, becomes the two
    // bytes of "é".
    if (is_composed(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    const icu::StringPiece piece(text.data(), static_cast<std::int32_t>(text.size()));
    std::string composed;
    composed.reserve(text.size());
    icu::StringByteSink<std::string> sink(&composed, static_cast<std::int32_t>(text.size()));
    nfc->normalizeUTF8(0, piece, sink, nullptr, status);
    return U_SUCCESS(status) ? composed : std::string(text);
}

std::string to_lower(std::string_view text) {
    return is_ascii(text) ? ascii_lower(text) : map_case(text, icu::CaseMap::utf8ToLower);
}

std::string to_upper(std::string_view text) {
    return is_ascii(text) ? ascii_upper(text) : map_case(text, icu::CaseMap::utf8ToUpper);
}

}  // namespace vantor
