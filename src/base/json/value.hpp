#pragma once

#include "base/function_ref.hpp"
#include "base/result.hpp"

#include <cstdint>
#include <string_view>

namespace vantor::json {

enum class Kind { Null, Boolean, Number, String, Array, Object };

/// One value of a document being read, valid only inside the callback that received it.
///
/// It is consumed once, in document order, by one of the calls below (`kind` does not count).
/// A value of the wrong kind ends the whole read: `read_document` then returns the failure.
class Value {
  public:
    struct Cursor;
    explicit Value(Cursor& cursor) : cursor_(&cursor) {}

    Kind kind() const;

    /// Consumes the value when it is null, and only then.
    bool take_null() const;

    bool boolean() const;
    double number() const;

    /// Valid until `read_document` returns.
    std::string_view string() const;

    /// A number without fraction or exponent in the given range; `expected` names the type in errors.
    std::int64_t signed_integer(std::int64_t min, std::int64_t max, std::string_view expected) const;
    std::uint64_t unsigned_integer(std::uint64_t max, std::string_view expected) const;

    /// Whatever `visit` leaves unconsumed is skipped.
    void elements(FunctionRef<void(Value)> visit) const;
    void members(FunctionRef<void(std::string_view key, Value)> visit) const;

    /// Checks that the value is well formed, and drops it.
    void skip() const;

    /// Skips the value and gives its text.
    std::string_view raw() const;

    [[noreturn]] void fail(std::string message) const;
    [[noreturn]] void fail_type(std::string_view expected) const;

  private:
    Cursor* cursor_;
};

/// Hands the one value in `text` to `visit`. A failure's text ends with its line and column.
[[nodiscard]] Result<void> read_document(std::string_view text, FunctionRef<void(Value)> visit);

}  // namespace vantor::json
