#pragma once

#include "base/json.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace vantor {

/// What a `CompactOptional<T>` keeps in the room of an absent value: a value of `T` that no reply
/// or file can hold. For a float, a NaN, which JSON cannot write; for an unsigned integer, its
/// largest value, which the reader refuses as beyond the range, as it does the next number up. Our
/// server's numbers are at most signed 64 bits wide, and those read into 32 bits come from 32-bit
/// tags, so nothing it sends is refused.
template <class T>
struct AbsentValue;

template <std::unsigned_integral T>
struct AbsentValue<T> {
    static constexpr T value = std::numeric_limits<T>::max();
    static constexpr T largest = value - 1;
    static constexpr bool is(T item) { return item == value; }
};

template <std::floating_point T>
struct AbsentValue<T> {
    static constexpr T value = std::numeric_limits<T>::quiet_NaN();
    static constexpr T largest = std::numeric_limits<T>::max();
    // Any NaN: a value that is no number reads as none.
    static constexpr bool is(T item) { return std::isnan(item); }
};

template <>
struct AbsentValue<std::string_view> {
    // A view of a mark that only this view points at, so that every other view, the empty one and
    // one of nothing too, is a value.
    static constexpr char mark[] = "";
    static constexpr std::string_view value{mark};
    static constexpr bool is(std::string_view item) { return item.data() == mark; }
};

/// An optional number in the room of the number alone, where a `std::optional` adds a flag and
/// rounds up to twice the room: for the many numbers that each of a library's records may lack, and
/// for views of texts held elsewhere.
/// Reads, compares and orders as `std::optional<T>` does, converts from and to it implicitly, and
/// keeps its absence in a value that no reply or file can hold (see `AbsentValue`).
template <class T>
class CompactOptional {
  public:
    /// The largest number it holds.
    static constexpr T largest = AbsentValue<T>::largest;

    constexpr CompactOptional() = default;
    constexpr CompactOptional(std::nullopt_t) {}
    constexpr CompactOptional(T value) : value_(value) {}
    constexpr CompactOptional(const std::optional<T>& value) : value_(value.value_or(Absent::value)) {}

    constexpr bool has_value() const { return !Absent::is(value_); }
    constexpr explicit operator bool() const { return has_value(); }
    constexpr const T& operator*() const { return value_; }
    constexpr const T* operator->() const { return &value_; }
    constexpr T value() const {
        if (!has_value()) throw std::bad_optional_access();
        return value_;
    }
    template <class Absent>
    constexpr T value_or(Absent&& absent) const {
        return has_value() ? value_ : static_cast<T>(std::forward<Absent>(absent));
    }
    constexpr void reset() { value_ = Absent::value; }

    constexpr operator std::optional<T>() const {
        return has_value() ? std::optional<T>(value_) : std::nullopt;
    }

    friend constexpr bool operator==(CompactOptional a, CompactOptional b) {
        return a.has_value() == b.has_value() && (!a || a.value_ == b.value_);
    }
    friend constexpr bool operator==(CompactOptional a, std::nullopt_t) { return !a; }
    friend constexpr bool operator==(CompactOptional a, const T& b) { return a && a.value_ == b; }
    friend constexpr bool operator==(CompactOptional a, const std::optional<T>& b) {
        return a == CompactOptional(b);
    }

    /// None comes first, as with `std::optional`.
    friend constexpr std::compare_three_way_result_t<T> operator<=>(CompactOptional a, CompactOptional b) {
        if (a && b) return a.value_ <=> b.value_;
        return a.has_value() <=> b.has_value();
    }
    friend constexpr std::compare_three_way_result_t<T> operator<=>(CompactOptional a, const T& b) {
        if (a) return a.value_ <=> b;
        return std::strong_ordering::less;
    }
    friend constexpr std::compare_three_way_result_t<T> operator<=>(CompactOptional a, std::nullopt_t) {
        return a.has_value() <=> false;
    }

  private:
    using Absent = AbsentValue<T>;

    T value_ = Absent::value;
};

namespace json {

template <class T>
struct Codec<CompactOptional<T>> {
    static void read(Value value, CompactOptional<T>& out) {
        out.reset();
        if (value.take_null()) return;
        if constexpr (std::unsigned_integral<T>) {
            // The largest value stands for none, so the range ends one below it.
            constexpr std::string_view name =
                std::array{"u8", "u16", "u32", "u64"}[std::countr_zero(sizeof(T))];
            out = static_cast<T>(value.unsigned_integer(AbsentValue<T>::largest, name));
        } else {
            T item{};
            json::read(value, item);
            out = item;
        }
    }
    static void write(Writer& writer, const CompactOptional<T>& value) {
        value ? json::write(writer, *value) : writer.null();
    }
};

}  // namespace json

}  // namespace vantor
