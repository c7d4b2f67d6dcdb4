/*
 * Builds JSON text front to back, settling the separator just before each item is appended. Keys,
 * values and opening brackets go through `begin_item`, which consults two flags: whether a key was
 * just written, and whether the current container already holds something. Callers must pair each
 * open with its close.
 */
#include "base/json/writer.hpp"

#include <fmt/format.h>

#include <cmath>
#include <utility>

namespace vantor::json {
namespace {

void append_escape(std::string& text, char c) {
    switch (c) {
        case '"': text += "\\\""; break;
        case '\\': text += "\\\\"; break;
        case '\b': text += "\\b"; break;
        case '\t': text += "\\t"; break;
        case '\n': text += "\\n"; break;
        case '\f': text += "\\f"; break;
        case '\r': text += "\\r"; break;
        default: text += fmt::format("\\u{:04x}", static_cast<int>(c));
    }
}

template <class Float>
std::string float_text(Float value) {
    if (!std::isfinite(value)) return "null";
    std::string text = fmt::format("{}", value);
    // 17 formats as "17" and becomes "17.0", while 1e+20 already has its "e" and stays.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

void Writer::key(std::string_view name) {
    string(name);
    text_ += pretty_ ? ": " : ":";
    after_key_ = true;
}

void Writer::integer(std::int64_t value) {
    raw(fmt::format_int(value).c_str());
}

void Writer::integer(std::uint64_t value) {
    raw(fmt::format_int(value).c_str());
}

void Writer::string(std::string_view text) {
    begin_item();
    text_ += '"';
    std::size_t plain_from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The cast keeps UTF-8 bytes, negative where `char` is signed, from passing for control
        // characters.
        if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\') continue;
        text_ += text.substr(plain_from, i - plain_from);
        append_escape(text_, c);
        plain_from = i + 1;
    }
    text_ += text.substr(plain_from);
    text_ += '"';
}

void Writer::number(float value) {
    raw(float_text(value));
}

void Writer::number(double value) {
    raw(float_text(value));
}

void Writer::raw(std::string_view json) {
    begin_item();
    text_ += json;
}

void Writer::open(char bracket) {
    begin_item();
    text_ += bracket;
    ++depth_;
    has_items_ = false;
}

void Writer::close(char bracket) {
    --depth_;
    // An empty container closes on the same line, as "{}".
    if (has_items_) break_line();
    text_ += bracket;
    // The closed container is itself an item of its parent, so one flag serves every depth without
    // a stack.
    has_items_ = true;
}

void Writer::begin_item() {
    // The key took the comma and line break already, through `string`.
    if (std::exchange(after_key_, false)) return;
    if (std::exchange(has_items_, true)) text_ += ',';
    if (depth_ > 0) break_line();
}

void Writer::break_line() {
    if (pretty_) text_.append("\n").append(2 * depth_, ' ');
}

}  // namespace vantor::json
