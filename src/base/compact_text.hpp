#pragma once

#include "base/json.hpp"
#include "base/text_room.hpp"

#include <bit>
#include <cassert>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vantor {

/// The room of one pointer holding a text of its own: up to seven bytes inside it, and a longer text
/// in a block that holds its size before its characters, one byte for a size below 255. A
/// `std::string` takes thirty-two bytes and, past fifteen, a block besides that holds its size
/// again: an id of 22 bytes takes 8 and a block of 32 here, where it took 32 and a block of 32.
/// Made while a `TextRoom` is open on the thread, the block lies in the room's page instead.
/// Zero is no text at all; its owner says whether that is an empty text or none. Any other text,
/// the empty one too, is never zero. Copies are deep.
class TextWord {
  public:
    TextWord() = default;
    explicit TextWord(std::string_view text) {
        if (text.size() <= inline_capacity) {
            unsigned char bytes[sizeof word_] = {};
            bytes[0] = static_cast<unsigned char>(text.size() << 1 | inline_tag);
            std::memcpy(bytes + 1, text.data(), text.size());
            std::memcpy(&word_, bytes, sizeof word_);
            return;
        }
        const bool long_size = text.size() >= long_size_mark;
        const std::size_t head = long_size ? 1 + sizeof(LongSize) : 1;
        unsigned char* roomed = TextRoom::take(head + text.size());
        auto* block = roomed != nullptr ? roomed : new unsigned char[head + text.size()];
        block[0] = long_size ? long_size_mark : static_cast<unsigned char>(text.size());
        if (long_size) {
            const auto size = static_cast<LongSize>(text.size());
            std::memcpy(block + 1, &size, sizeof size);
        }
        std::memcpy(block + head, text.data(), text.size());
        word_ = reinterpret_cast<std::uintptr_t>(block);
        // The allocator aligns every block of more than eight bytes to at least eight, and a room
        // its texts to four.
        assert((word_ & tag_bits) == 0);
        if (roomed != nullptr) word_ |= room_tag;
    }
    TextWord(const TextWord& other) : TextWord(other.is_null() ? TextWord() : TextWord(other.view())) {}
    TextWord(TextWord&& other) noexcept : word_(std::exchange(other.word_, 0)) {}
    TextWord& operator=(TextWord other) noexcept {
        std::swap(word_, other.word_);
        return *this;
    }
    ~TextWord() {
        if (word_ == 0 || is_inline()) return;
        if (is_roomed()) {
            TextRoom::give_back(block(), block_size());
        } else {
            delete[] block();
        }
    }

    bool is_null() const { return word_ == 0; }

    /// Empty when null.
    std::string_view view() const {
        if (word_ == 0) return {};
        if (is_inline()) {
            return {reinterpret_cast<const char*>(&word_) + 1, static_cast<std::size_t>((word_ & 0xff) >> 1)};
        }
        const unsigned char* at = block();
        if (at[0] != long_size_mark) return {reinterpret_cast<const char*>(at + 1), at[0]};
        LongSize size = 0;
        std::memcpy(&size, at + 1, sizeof size);
        return {reinterpret_cast<const char*>(at + 1 + sizeof size), size};
    }

  private:
    // The characters kept within follow the byte that tags them, which is the word's lowest.
    static_assert(std::endian::native == std::endian::little);
    static constexpr std::uintptr_t inline_tag = 1;
    // Of a word that points at its text: the text lies in a `TextRoom`'s page.
    static constexpr std::uintptr_t room_tag = 2;
    static constexpr std::uintptr_t tag_bits = inline_tag | room_tag;
    static constexpr std::size_t inline_capacity = sizeof(std::uintptr_t) - 1;
    static constexpr unsigned char long_size_mark = 0xff;
    // Texts longer than four gigabytes are not ours to hold.
    using LongSize = std::uint32_t;

    bool is_inline() const { return (word_ & inline_tag) != 0; }
    bool is_roomed() const { return (word_ & room_tag) != 0; }
    unsigned char* block() const { return reinterpret_cast<unsigned char*>(word_ & ~tag_bits); }
    /// The bytes of the block: its size's head and its characters.
    std::size_t block_size() const {
        const std::size_t size = view().size();
        return (size >= long_size_mark ? 1 + sizeof(LongSize) : 1) + size;
    }

    std::uintptr_t word_ = 0;
};

/// A text of its own in the room of one pointer (see `TextWord`), never absent, read as a
/// `std::string_view`: for the texts that every one of a library's records holds, such as a track's
/// id and title. Changed only by assigning a new text. Becomes a `std::string` only where asked,
/// `std::string(text)`, so that no copy is hidden.
class CompactText {
  public:
    CompactText() = default;
    CompactText(std::string_view text) : text_(text.empty() ? TextWord() : TextWord(text)) {}
    CompactText(const std::string& text) : CompactText(std::string_view(text)) {}
    CompactText(const char* text) : CompactText(std::string_view(text)) {}

    std::string_view view() const { return text_.view(); }
    operator std::string_view() const { return view(); }

    bool empty() const { return text_.is_null(); }
    std::size_t size() const { return view().size(); }
    const char* data() const { return view().data(); }
    auto begin() const { return view().begin(); }
    auto end() const { return view().end(); }
    char operator[](std::size_t index) const { return view()[index]; }
    bool starts_with(std::string_view start) const { return view().starts_with(start); }
    bool ends_with(std::string_view end) const { return view().ends_with(end); }

    // Templates, so that nothing compared is first made into one of these.
    template <class Other>
        requires std::same_as<Other, CompactText>
    friend bool operator==(const CompactText& a, const Other& b) {
        return a.view() == b.view();
    }
    template <class Other>
        requires(std::convertible_to<const Other&, std::string_view> && !std::same_as<Other, CompactText>)
    friend bool operator==(const CompactText& a, const Other& b) {
        return a.view() == std::string_view(b);
    }
    /// Byte by byte.
    template <class Other>
        requires std::same_as<Other, CompactText>
    friend std::strong_ordering operator<=>(const CompactText& a, const Other& b) {
        return a.view() <=> b.view();
    }
    template <class Other>
        requires(std::convertible_to<const Other&, std::string_view> && !std::same_as<Other, CompactText>)
    friend std::strong_ordering operator<=>(const CompactText& a, const Other& b) {
        return a.view() <=> std::string_view(b);
    }
    friend std::string operator+(const CompactText& a, std::string_view b) {
        return std::string(a.view()).append(b);
    }
    friend std::string operator+(std::string_view a, const CompactText& b) {
        return std::string(a).append(b.view());
    }
    /// As a string is written: to a stream, or to a test's message.
    template <class Stream>
        requires requires(Stream& stream, std::string_view text) { stream << text; }
    friend Stream& operator<<(Stream& stream, const CompactText& text) {
        stream << text.view();
        return stream;
    }

  private:
    // Empty is zero, so that an empty text takes no block and reads as none does.
    TextWord text_;
};

/// An optional text of its own in the room of one pointer (see `TextWord`), where a
/// `std::optional<std::string>` takes forty bytes and, past fifteen, a block besides. Zero when
/// absent; an empty text is present. Reads, compares and converts as that optional does, but that
/// `*` gives a view of the text.
class PackedText {
  public:
    PackedText() = default;
    PackedText(std::nullopt_t) {}
    explicit PackedText(std::string_view text) : text_(text) {}
    PackedText(const std::string& text) : text_(text) {}
    PackedText(const char* text) : text_(std::string_view(text)) {}
    PackedText(const std::optional<std::string>& text) : text_(text ? TextWord(*text) : TextWord()) {}
    PackedText(const std::optional<std::string_view>& text) : text_(text ? TextWord(*text) : TextWord()) {}

    bool has_value() const { return !text_.is_null(); }
    explicit operator bool() const { return has_value(); }
    /// Empty when absent.
    std::string_view view() const { return text_.view(); }
    std::string_view operator*() const { return view(); }
    /// The view, for a call such as `text->empty()`.
    struct Arrow {
        std::string_view text;
        const std::string_view* operator->() const { return &text; }
    };
    Arrow operator->() const { return {view()}; }
    std::string_view value_or(std::string_view absent) const { return has_value() ? view() : absent; }
    void reset() { text_ = TextWord(); }

    operator std::optional<std::string>() const {
        return has_value() ? std::optional<std::string>(view()) : std::nullopt;
    }
    operator std::optional<std::string_view>() const {
        return has_value() ? std::optional<std::string_view>(view()) : std::nullopt;
    }

    friend bool operator==(const PackedText& a, const PackedText& b) {
        return a.has_value() == b.has_value() && a.view() == b.view();
    }
    friend bool operator==(const PackedText& a, std::nullopt_t) { return !a; }
    template <class Text>
        requires std::convertible_to<const Text&, std::string_view>
    friend bool operator==(const PackedText& a, const Text& b) {
        return a && a.view() == std::string_view(b);
    }
    friend bool operator==(const PackedText& a, const std::optional<std::string>& b) {
        return a.has_value() == b.has_value() && (!b || a.view() == *b);
    }

  private:
    TextWord text_;
};

namespace json {

template <>
struct Codec<CompactText> {
    static void read(Value value, CompactText& out) { out = CompactText(value.string()); }
    static void write(Writer& writer, const CompactText& value) { writer.string(value.view()); }
};

template <>
struct Codec<PackedText> {
    static void read(Value value, PackedText& out) {
        out = value.take_null() ? PackedText() : PackedText(value.string());
    }
    static void write(Writer& writer, const PackedText& value) {
        value ? writer.string(value.view()) : writer.null();
    }
};

}  // namespace json

}  // namespace vantor

// Ranges compare it with a view of text as they do a `std::string`: through the view.
template <template <class> class AQualifiers, template <class> class BQualifiers>
struct std::basic_common_reference<vantor::CompactText, std::string_view, AQualifiers, BQualifiers> {
    using type = std::string_view;
};
template <template <class> class AQualifiers, template <class> class BQualifiers>
struct std::basic_common_reference<std::string_view, vantor::CompactText, AQualifiers, BQualifiers> {
    using type = std::string_view;
};
