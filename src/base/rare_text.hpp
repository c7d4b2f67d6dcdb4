#pragma once

#include "base/json.hpp"

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vantor {

/// One of a record's rare texts as it reads: absent, or present and perhaps empty. Reads and
/// compares as a `std::optional<std::string_view>` does, and converts to an optional string.
class RareView {
  public:
    RareView() = default;
    explicit RareView(std::string_view text) : text_(text), present_(true) {}

    bool has_value() const { return present_; }
    explicit operator bool() const { return present_; }
    std::string_view operator*() const { return text_; }
    const std::string_view* operator->() const { return &text_; }
    std::string value_or(std::string_view absent) const { return std::string(present_ ? text_ : absent); }

    operator std::optional<std::string>() const {
        return present_ ? std::optional<std::string>(text_) : std::nullopt;
    }

    friend bool operator==(RareView a, RareView b) { return a.present_ == b.present_ && a.text_ == b.text_; }
    friend bool operator==(RareView a, std::nullopt_t) { return !a.present_; }
    template <class Text>
        requires std::convertible_to<const Text&, std::string_view>
    friend bool operator==(RareView a, const Text& text) {
        return a.present_ && a.text_ == std::string_view(text);
    }
    friend bool operator==(RareView a, const std::optional<std::string>& b) {
        return a.present_ == b.has_value() && (!b || a.text_ == *b);
    }

  private:
    std::string_view text_;
    bool present_ = false;
};

/// The few texts that most records leave out, kept together out of line: the room of one pointer
/// when none is set, and one block holding whichever are when some are.
class RareTexts {
  public:
    static constexpr std::size_t count = 3;

    RareTexts() = default;
    RareTexts(const RareTexts& other) : block_(other.copy()) {}
    RareTexts(RareTexts&&) noexcept = default;
    RareTexts& operator=(const RareTexts& other) {
        if (this != &other) block_ = other.copy();
        return *this;
    }
    RareTexts& operator=(RareTexts&&) noexcept = default;
    ~RareTexts() = default;

    RareView get(std::size_t which) const;
    /// Sets one text, or leaves it out for `std::nullopt`; `text` may be one of these texts.
    void set(std::size_t which, std::optional<std::string_view> text);
    void set(std::size_t which, RareView text) {
        set(which, text ? std::optional<std::string_view>(*text) : std::nullopt);
    }
    bool empty() const { return block_ == nullptr; }

    friend bool operator==(const RareTexts& a, const RareTexts& b) {
        for (std::size_t which = 0; which < count; ++which) {
            if (a.get(which) != b.get(which)) return false;
        }
        return true;
    }

  private:
    /// Marks a text left out, in place of its length.
    static constexpr std::uint32_t absent = UINT32_MAX;

    std::size_t size() const;
    std::unique_ptr<char[]> copy() const;

    /// The texts' lengths, then their bytes one after another; null when every text is absent.
    std::unique_ptr<char[]> block_;
};

/// Reads and writes the text `which` of a record's `RareTexts` as an optional string: null when
/// it is absent.
template <std::size_t which>
struct RareTextCodec {
    static void read(json::Value value, RareTexts& out) {
        if (value.take_null()) {
            out.set(which, std::nullopt);
        } else {
            out.set(which, value.string());
        }
    }
    static void write(json::Writer& writer, const RareTexts& texts) {
        const RareView text = texts.get(which);
        text ? writer.string(*text) : writer.null();
    }
};

}  // namespace vantor
