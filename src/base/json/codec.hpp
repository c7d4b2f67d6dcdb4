#pragma once

#include "base/json/value.hpp"
#include "base/json/writer.hpp"
#include "base/text.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

namespace vantor::json {

/// How a `T` is read and written: `static void read(Value, T&)`, `static void write(Writer&, const T&)`.
template <class T>
struct Codec;

/// Finds a type's `json_fields` or `json_names` in that type's own namespace.
template <class T>
struct Tag {};

template <class T>
void read(Value value, T& out) {
    Codec<T>::read(value, out);
}

template <class T>
void write(Writer& writer, const T& value) {
    if constexpr (std::convertible_to<const T&, std::string_view>) {
        writer.string(value);
    } else {
        Codec<T>::write(writer, value);
    }
}

template <class T>
void write_member(Writer& writer, std::string_view key, const T& value) {
    writer.key(key);
    json::write(writer, value);
}

template <>
struct Codec<bool> {
    static void read(Value value, bool& out) { out = value.boolean(); }
    static void write(Writer& writer, bool value) { writer.boolean(value); }
};

template <std::integral T>
struct Codec<T> {
    static void read(Value value, T& out) {
        using Limits = std::numeric_limits<T>;
        constexpr auto width = std::countr_zero(sizeof(T));
        if constexpr (std::is_signed_v<T>) {
            constexpr std::string_view name = std::array{"i8", "i16", "i32", "i64"}[width];
            out = static_cast<T>(value.signed_integer(Limits::min(), Limits::max(), name));
        } else {
            constexpr std::string_view name = std::array{"u8", "u16", "u32", "u64"}[width];
            out = static_cast<T>(value.unsigned_integer(Limits::max(), name));
        }
    }
    static void write(Writer& writer, T value) {
        writer.integer(
            static_cast<std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>>(value));
    }
};

template <std::floating_point T>
struct Codec<T> {
    static void read(Value value, T& out) {
        // A double beyond the float's range would make the conversion undefined: it is infinite.
        const double number = value.number();
        constexpr double largest = std::numeric_limits<T>::max();
        out = std::abs(number) <= largest
                  ? static_cast<T>(number)
                  : std::copysign(std::numeric_limits<T>::infinity(), T(number > 0 ? 1 : -1));
    }
    static void write(Writer& writer, T value) { writer.number(value); }
};

template <>
struct Codec<std::string> {
    // A fresh string is exactly as large as its text; assigning to an empty one would round up.
    static void read(Value value, std::string& out) { out = std::string(value.string()); }
    static void write(Writer& writer, const std::string& value) { writer.string(value); }
};

template <class T>
struct Codec<std::optional<T>> {
    static void read(Value value, std::optional<T>& out) {
        out.reset();
        if (!value.take_null()) json::read(value, out.emplace());
    }
    static void write(Writer& writer, const std::optional<T>& value) {
        value ? json::write(writer, *value) : writer.null();
    }
};

template <class T>
concept Map = requires { typename T::mapped_type; };

template <class T>
concept Sequence = !Map<T> && !std::convertible_to<const T&, std::string_view> && requires(const T& items) {
    typename T::value_type;
    items.begin();
};

/// A vector, deque or `std::array` (of exactly its length); any range for writing.
template <Sequence T>
struct Codec<T> {
    static void read(Value value, T& out) {
        if constexpr (requires { out.emplace_back(); }) {
            out.clear();
            value.elements([&](Value element) { json::read(element, out.emplace_back()); });
        } else {
            std::size_t count = 0;
            value.elements([&](Value element) {
                if (count == out.size()) element.fail("trailing characters");
                json::read(element, out[count++]);
            });
            if (count < out.size()) {
                value.fail(
                    fmt::format("invalid length {}, expected an array of length {}", count, out.size()));
            }
        }
    }
    static void write(Writer& writer, const T& items) {
        writer.begin_array();
        for (const auto& item : items) json::write(writer, item);
        writer.end_array();
    }
};

/// An object keyed by texts or by plain decimal numbers. A repeated key keeps its last value.
template <Map T>
struct Codec<T> {
    using Key = typename T::key_type;

    static void read(Value value, T& out) {
        out.clear();
        value.members([&](std::string_view key, Value member) {
            typename T::mapped_type item{};
            json::read(member, item);
            if constexpr (std::integral<Key>) {
                const auto number = parse_integer<Key>(key);
                if (!number || std::to_string(*number) != key) member.fail("invalid number");
                out.insert_or_assign(*number, std::move(item));
            } else {
                out.insert_or_assign(Key(key), std::move(item));
            }
        });
    }
    static void write(Writer& writer, const T& items) {
        writer.begin_object();
        for (const auto& [key, item] : items) {
            if constexpr (std::integral<Key>) {
                write_member(writer, std::to_string(key), item);
            } else {
                write_member(writer, key, item);
            }
        }
        writer.end_object();
    }
};

/// The name of an enumeration's value, given as "name" or as {"name": null}.
std::string_view read_variant_name(Value value);

/// An enumeration whose `json_names(Tag<T>)` gives an array of its names in order, from 0.
template <class T>
    requires requires { json_names(Tag<T>{}); }
struct Codec<T> {
    static constexpr auto names = json_names(Tag<T>{});

    static std::optional<T> from_name(std::string_view name) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (name == names[i]) return static_cast<T>(i);
        }
        return std::nullopt;
    }
    static void read(Value value, T& out) {
        const std::string_view name = read_variant_name(value);
        const auto known = from_name(name);
        if (!known) value.fail(fmt::format("unknown variant `{}`", name));
        out = *known;
    }
    static void write(Writer& writer, T value) { writer.string(names.at(static_cast<std::size_t>(value))); }
};

}  // namespace vantor::json
