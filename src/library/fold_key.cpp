#include "library/fold_key.hpp"

#include "base/text.hpp"
#include "base/unicode.hpp"

namespace vantor {
namespace {

constexpr bool is_ascii_separator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

std::string fold_ascii(std::string_view text) {
    std::string key;
    key.reserve(text.size());
    bool in_word = false;
    for (const char c : text) {
        if (is_ascii_separator(c)) {
            in_word = false;
            continue;
        }
        if (!in_word && !key.empty()) key += ' ';
        in_word = true;
        key += ascii_lower(c);
    }
    return key;
}

std::string fold_general(std::string_view written) {
    // Composed and decomposed letters are one text to the listener: "Café" matches "Café" however
    // its tag holds the accent. Most text is composed already and is read as it stands.
    std::string composed;
    if (!is_composed(written)) composed = compose(written);
    const std::string_view text = composed.empty() ? written : std::string_view(composed);
    std::string straight;
    straight.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        const char32_t c = next_code_point(text, offset);
        append_utf8(straight, c == U'\u2018' || c == U'\u2019' || c == U'\u02bc' ? U'\'' : c);
    }
    std::string key;
    key.reserve(straight.size());
    for (const std::string_view word : split_words(straight)) {
        if (!key.empty()) key += ' ';
        // Each word alone, so that a sigma at its end takes the final form.
        key += to_lower(word);
    }
    // Case mapping keeps composed text composed, but not always; keys of both forms must be
    // equal byte for byte.
    return is_composed(key) ? key : compose(key);
}

}  // namespace

std::string fold_key(std::string_view text) {
    return is_ascii(text) ? fold_ascii(text) : fold_general(text);
}

}  // namespace vantor
