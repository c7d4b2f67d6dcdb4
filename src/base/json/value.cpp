/*
 * Reads one JSON text in a single forward pass of simdjson's on-demand parser, hands each value to
 * a callback and checks the parts that callbacks ignore. read_document wraps the text in brackets,
 * read_wrapped takes out the root, and elements and members call visit_value for what is inside,
 * so callbacks nest as the JSON does. The Cursor of a value lives on the stack of visit_value and
 * a Value merely points to it, so no Value may be kept after its callback returns. Errors travel
 * as a thrown Failure, which read_document turns into a Result with line and column.
 */
#include "base/json/value.hpp"

#include "base/text.hpp"

#include <simdjson.h>

#include <algorithm>

namespace vantor::json {

namespace ondemand = simdjson::ondemand;

// The state of one value during its visit. The token is initialised from the value, so it has to
// stay declared after it; it remains readable once the parser has moved on. The consumed flag
// tells visit_value that nothing is left to skip.
struct Value::Cursor {
    ondemand::document& document;
    ondemand::value value;
    int depth;
    /// The value's first token, with any white space after it.
    std::string_view token = value.raw_json_token();
    bool consumed = false;
};

namespace {

using Cursor = Value::Cursor;

/// Bounds the recursion on hostile input.
constexpr int max_depth = 128;

/// Unwinds to `read_document`, and never leaves this file.
struct Failure {
    std::string message;
    const char* place;
};

// For blanks alone, find_last_not_of gives npos, and adding 1 wraps to 0: the result is empty.
std::string_view without_blanks(std::string_view text) {
    return text.substr(0, text.find_last_not_of(" \t\r\n") + 1);
}

std::string syntax_message(simdjson::error_code error) {
    switch (error) {
        case simdjson::UNCLOSED_STRING: return "EOF while parsing a string";
        case simdjson::UNESCAPED_CHARS: return "control character found while parsing a string";
        case simdjson::UTF8_ERROR: return "invalid unicode code point";
        case simdjson::STRING_ERROR: return "invalid escape";
        case simdjson::NUMBER_ERROR: return "invalid number";
        case simdjson::INCOMPLETE_ARRAY_OR_OBJECT: return "EOF while parsing a value";
        case simdjson::TAPE_ERROR: return "expected a key, `:`, `,` or a closing bracket";
        default: return simdjson::error_message(error);
    }
}

/// Where the parser stands; null at the end of the text.
const char* place_in(ondemand::document& document) {
    const char* place = nullptr;
    return document.current_location().get(place) == simdjson::SUCCESS ? place : nullptr;
}

template <class T>
T checked(simdjson::simdjson_result<T>&& outcome, ondemand::document& document) {
    T value;
    if (const auto error = std::move(outcome).get(value))
        throw Failure{syntax_message(error), place_in(document)};
    return value;
}

enum class NumberForm { Malformed, Integer, Fractional };

// Follows the JSON grammar by cutting matched characters off the front. 12 is Integer, 1.0 and 1e2
// are Fractional, and 01 is Malformed because the 1 is left over after the zero.
NumberForm number_form(std::string_view text) {
    const auto take = [&](std::string_view any_of) {
        const bool found = !text.empty() && any_of.find(text.front()) != std::string_view::npos;
        if (found) text.remove_prefix(1);
        return found;
    };
    const auto take_digits = [&] {
        const auto count = std::ranges::find_if_not(text, is_ascii_digit) - text.begin();
        text.remove_prefix(count);
        return count > 0;
    };
    take("-");
    if (!take("0") && !take_digits()) return NumberForm::Malformed;
    if (text.empty()) return NumberForm::Integer;
    if (take(".") && !take_digits()) return NumberForm::Malformed;
    if (take("eE") && (take("+-"), !take_digits())) return NumberForm::Malformed;
    return text.empty() ? NumberForm::Fractional : NumberForm::Malformed;
}

/// Consumes a value of the given kind.
Cursor& take(Cursor& cursor, Kind kind, std::string_view expected) {
    if (Value(cursor).kind() != kind) Value(cursor).fail_type(expected);
    cursor.consumed = true;
    return cursor;
}

NumberForm take_number(Cursor& cursor, std::string_view expected) {
    const NumberForm form = number_form(without_blanks(take(cursor, Kind::Number, expected).token));
    if (form == NumberForm::Malformed) Value(cursor).fail("invalid number");
    return form;
}

// Works on the digits themselves, so a large 64-bit number loses nothing by passing through a
// double. With a max of 255, 300 fails as an invalid value and 3.0 as an invalid type.
template <class T>
T take_integer(Cursor& cursor, T min, T max, std::string_view expected) {
    if (take_number(cursor, expected) != NumberForm::Integer) Value(cursor).fail_type(expected);
    const std::string_view digits = without_blanks(cursor.token);
    const auto number = parse_integer<T>(digits);
    if (!number || *number < min || *number > max) {
        Value(cursor).fail(fmt::format("invalid value: integer `{}`, expected {}", digits, expected));
    }
    return *number;
}

/// simdjson barely checks what it passes over, so whatever `visit` leaves is skipped by us.
template <class Visit>
void visit_value(ondemand::document& document, ondemand::value value, int depth, Visit&& visit) {
    Cursor cursor{document, value, depth};
    // The root has depth 0, so a value at depth 128 is still read, and one at 129 fails before its
    // callback runs.
    if (depth > max_depth) Value(cursor).fail("recursion limit exceeded");
    visit(Value(cursor));
    if (!cursor.consumed) Value(cursor).skip();
}

std::string with_position(const std::string& message, std::string_view text, std::size_t offset) {
    const std::string_view before = text.substr(0, offset);
    const std::size_t line_start = before.rfind('\n') + 1;
    return fmt::format("{} at line {} column {}", message, std::ranges::count(before, '\n') + 1,
                       std::min(offset + 1, text.size()) - line_start);
}

void read_wrapped(ondemand::document& document, FunctionRef<void(Value)> visit) {
    bool read = false;
    // The text 1,2 becomes two elements and fails on the second. In 1] the text's own bracket
    // closes the array, and the added one is left as the rest.
    for (auto element : checked(document.get_array(), document)) {
        if (read) throw Failure{"trailing characters", place_in(document)};
        visit_value(document, checked(std::move(element), document), 0, visit);
        read = true;
    }
    if (!read) throw Failure{"EOF while parsing a value", nullptr};
    if (const char* rest = place_in(document)) throw Failure{"trailing characters", rest};
}

}  // namespace

// Judges by the first character alone, so nul counts as Null; the whole word is checked when the
// value is taken.
Kind Value::kind() const {
    const char first = cursor_->token.empty() ? '\0' : cursor_->token.front();
    switch (first) {
        case '"': return Kind::String;
        case '[': return Kind::Array;
        case '{': return Kind::Object;
        case 'n': return Kind::Null;
        case 't':
        case 'f': return Kind::Boolean;
        default:
            if (first != '-' && !is_ascii_digit(first)) fail("expected value");
            return Kind::Number;
    }
}

bool Value::take_null() const {
    if (kind() != Kind::Null) return false;
    if (without_blanks(cursor_->token) != "null") fail("expected value");
    cursor_->consumed = true;
    return true;
}

bool Value::boolean() const {
    const std::string_view word = without_blanks(take(*cursor_, Kind::Boolean, "a boolean").token);
    if (word != "true" && word != "false") fail("expected value");
    return word == "true";
}

double Value::number() const {
    take_number(*cursor_, "a number");
    double number = 0;
    if (cursor_->value.get_double().get(number) != simdjson::SUCCESS) fail("number out of range");
    return number;
}

// The text is unescaped into the parser's buffer, so the view must be copied to outlive
// read_document.
std::string_view Value::string() const {
    return checked(take(*cursor_, Kind::String, "a string").value.get_string(), cursor_->document);
}

std::int64_t Value::signed_integer(std::int64_t min, std::int64_t max, std::string_view expected) const {
    return take_integer(*cursor_, min, max, expected);
}

std::uint64_t Value::unsigned_integer(std::uint64_t max, std::string_view expected) const {
    return take_integer<std::uint64_t>(*cursor_, 0, max, expected);
}

void Value::elements(FunctionRef<void(Value)> visit) const {
    auto& document = take(*cursor_, Kind::Array, "a sequence").document;
    for (auto element : checked(cursor_->value.get_array(), document)) {
        visit_value(document, checked(std::move(element), document), cursor_->depth + 1, visit);
    }
}

void Value::members(FunctionRef<void(std::string_view, Value)> visit) const {
    auto& document = take(*cursor_, Kind::Object, "a map").document;
    for (auto member : checked(cursor_->value.get_object(), document)) {
        ondemand::field field = checked(std::move(member), document);
        const std::string_view key = checked(field.unescaped_key(), document);
        visit_value(document, field.value(), cursor_->depth + 1, [&](Value value) { visit(key, value); });
    }
}

// Reads the value and drops it, so that malformed parts fail even where nobody wants them. Nested
// values come back here through visit_value, as the empty callbacks consume nothing. Numbers are
// checked for their form, not their range.
void Value::skip() const {
    switch (kind()) {
        case Kind::Null: take_null(); break;
        case Kind::Boolean: boolean(); break;
        case Kind::Number: take_number(*cursor_, {}); break;
        case Kind::String: string(); break;
        case Kind::Array: elements([](Value) {}); break;
        case Kind::Object: members([](std::string_view, Value) {}); break;
    }
}

std::string_view Value::raw() const {
    // The value has to be walked first: only then does the parser stand at the token behind an
    // array or object, which marks where its text ends.
    skip();
    if (kind() != Kind::Array && kind() != Kind::Object) return without_blanks(cursor_->token);
    const char* end = place_in(cursor_->document);
    if (end == nullptr) throw Failure{"EOF while parsing a value", nullptr};
    return without_blanks({cursor_->token.data(), end});
}

void Value::fail(std::string message) const {
    throw Failure{std::move(message), cursor_->token.data()};
}

void Value::fail_type(std::string_view expected) const {
    const std::string_view token = without_blanks(cursor_->token);
    const auto found = [&]() -> std::string {
        switch (kind()) {
            // A malformed word such as nul makes take_null throw its own error before this message
            // is built.
            case Kind::Null: return take_null() ? "null" : "";
            case Kind::Boolean: return fmt::format("boolean `{}`", boolean());
            case Kind::Number:
                return fmt::format("{} `{}`",
                                   number_form(token) == NumberForm::Integer ? "integer" : "floating point",
                                   token);
            case Kind::String: return fmt::format("string {}", token);
            case Kind::Array: return "sequence";
            case Kind::Object: return "map";
        }
        return {};
    };
    fail(fmt::format("invalid type: {}, expected {}", found(), expected));
}

Result<void> read_document(std::string_view text, FunctionRef<void(Value)> visit) {
    // The parser needs a padded copy anyway. Inside brackets, the root is a value like any other.
    std::string wrapped;
    wrapped.reserve(text.size() + 2 + simdjson::SIMDJSON_PADDING);
    wrapped.append("[").append(text).append("]").append(simdjson::SIMDJSON_PADDING, '\0');

    try {
        // Each call has its own parser, so a tolerant field can start a nested read_document while
        // the outer document is half read.
        ondemand::parser parser;
        ondemand::document document;
        if (const auto error =
                parser.iterate(wrapped.data(), text.size() + 2, wrapped.size()).get(document)) {
            // This first pass gives no place, so its errors are reported at the end of the text.
            throw Failure{syntax_message(error), nullptr};
        }
        read_wrapped(document, visit);
        return {};
    } catch (const Failure& failure) {
        // Less 1 for the added opening bracket.
        const std::size_t offset =
            failure.place != nullptr ? failure.place - wrapped.data() - 1 : text.size();
        // Failing at the added closing bracket means that the text ended too soon: {"a": fails at
        // offset 5, its own length, and is reported as EOF. Trailing characters are exempt, since
        // the surplus bracket of 1] is noticed at that same spot.
        const bool cut =
            failure.place != nullptr && offset >= text.size() && failure.message != "trailing characters";
        return fail_with(with_position(cut ? "EOF while parsing a value" : failure.message, text,
                                       std::min(offset, text.size())));
    }
}

}  // namespace vantor::json
