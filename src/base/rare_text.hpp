#pragma once

#include "base/json.hpp"

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vantor {

/// An optional text kept out of line, for the fields that most records leave out: it takes the
/// room of one pointer when absent, where a `std::optional<std::string>` takes forty bytes. Reads
/// and compares as that optional does, and converts from and to it as implicitly.
class RareText {
  public:
    RareText() = default;
    RareText(std::nullopt_t) {}
    template <class Text>
        requires std::constructible_from<std::string, Text&&>
    RareText(Text&& text) : text_(std::make_unique<std::string>(std::forward<Text>(text))) {}
    RareText(const std::optional<std::string>& text)
        : text_(text ? std::make_unique<std::string>(*text) : nullptr) {}

    RareText(const RareText& other) : text_(other ? std::make_unique<std::string>(*other) : nullptr) {}
    RareText(RareText&&) noexcept = default;
    RareText& operator=(const RareText& other) {
        if (this != &other) text_ = other ? std::make_unique<std::string>(*other) : nullptr;
        return *this;
    }
    RareText& operator=(RareText&&) noexcept = default;
    ~RareText() = default;

    bool has_value() const { return text_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const std::string& operator*() const { return *text_; }
    std::string& operator*() { return *text_; }
    const std::string* operator->() const { return text_.get(); }
    std::string* operator->() { return text_.get(); }
    std::string value_or(std::string_view absent) const { return text_ ? *text_ : std::string(absent); }
    void reset() { text_.reset(); }
    std::string& emplace() {
        text_ = std::make_unique<std::string>();
        return *text_;
    }

    operator std::optional<std::string>() const {
        return text_ ? std::optional<std::string>(*text_) : std::nullopt;
    }

    friend bool operator==(const RareText& a, const RareText& b) {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }
    friend bool operator==(const RareText& a, std::nullopt_t) { return !a; }
    template <class Text>
        requires std::convertible_to<const Text&, std::string_view>
    friend bool operator==(const RareText& a, const Text& text) {
        return a && *a == std::string_view(text);
    }
    friend bool operator==(const RareText& a, const std::optional<std::string>& b) {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }

  private:
    std::unique_ptr<std::string> text_;
};

namespace json {

template <>
struct Codec<RareText> {
    static void read(Value value, RareText& out) {
        out.reset();
        if (!value.take_null()) json::read(value, out.emplace());
    }
    static void write(Writer& writer, const RareText& value) {
        value ? json::write(writer, *value) : writer.null();
    }
};

}  // namespace json

}  // namespace vantor
