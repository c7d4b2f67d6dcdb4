#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::json {

/// Pretty is one member to a line, indented by two spaces. Neither ends with a line break.
enum class Layout { Compact, Pretty };

/// Appends JSON to one growing text, placing the commas and line breaks.
class Writer {
  public:
    explicit Writer(Layout layout = Layout::Compact) : pretty_(layout == Layout::Pretty) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    /// The next value belongs to this key.
    void key(std::string_view name);

    void null() { raw("null"); }
    void boolean(bool value) { raw(value ? "true" : "false"); }
    void integer(std::int64_t value);
    void integer(std::uint64_t value);
    void string(std::string_view text);

    /// The shortest form that reads back the same, "1.0" for a whole number, null when not finite.
    void number(float value);
    void number(double value);

    /// A value that is JSON already.
    void raw(std::string_view json);

    void reserve(std::size_t bytes) { text_.reserve(bytes); }
    std::string text() && { return std::move(text_); }

  private:
    void open(char bracket);
    void close(char bracket);
    void begin_item();
    void break_line();

    std::string text_;
    bool pretty_;
    std::size_t depth_ = 0;
    bool has_items_ = false;
    bool after_key_ = false;
};

}  // namespace vantor::json
