#pragma once

#include "base/json.hpp"
#include "library/track.hpp"

#include <concepts>
#include <optional>
#include <utility>

// Server replies pass tag values on unchecked, so one mistagged file may carry a bpm of 250000 or a
// track number of -1, and the server stores any rating a client sends, so another client's -1 or 9
// comes back in every listing. In replies, and only there, such a number reads as absent rather than
// failing the whole album or sync. The cache files keep the strict form.

namespace vantor {
namespace detail {

/// The number, none when it lies outside `max`; a value of another form fails as the strict reader does.
std::optional<std::uint64_t> unsigned_in_range(json::Value value, std::uint64_t max,
                                               std::string_view expected);

template <std::unsigned_integral U>
std::optional<U> read_in_range(json::Value value, U max = std::numeric_limits<U>::max()) {
    constexpr std::string_view names[] = {"u8", "u16", "u32", "u64"};
    constexpr std::string_view name = names[std::countr_zero(sizeof(U))];
    const auto number = unsigned_in_range(value, max, name);
    return number ? std::optional<U>(static_cast<U>(*number)) : std::nullopt;
}

}  // namespace detail

template <class T>
struct OutOfRangeAsAbsent;

template <std::unsigned_integral U>
struct OutOfRangeAsAbsent<U> {
    static void read(json::Value value, U& out) { out = detail::read_in_range<U>(value).value_or(0); }
    static void write(json::Writer& writer, U value) { json::write(writer, value); }
};

template <std::unsigned_integral U>
struct OutOfRangeAsAbsent<std::optional<U>> {
    static void read(json::Value value, std::optional<U>& out) {
        out = value.take_null() ? std::nullopt : detail::read_in_range<U>(value);
    }
    static void write(json::Writer& writer, const std::optional<U>& value) { json::write(writer, value); }
};

template <std::unsigned_integral U>
struct OutOfRangeAsAbsent<CompactOptional<U>> {
    static void read(json::Value value, CompactOptional<U>& out) {
        // The largest value stands for none, and lies outside with those beyond it.
        if (value.take_null()) return out.reset();
        out = detail::read_in_range<U>(value, CompactOptional<U>::largest);
    }
    static void write(json::Writer& writer, const CompactOptional<U>& value) { json::write(writer, value); }
};

/// A rating of 1 to 5, 0 for none; any other whole number is none.
struct RatingOrNone {
    static constexpr std::uint8_t highest = 5;
    static void read(json::Value value, std::uint8_t& out) {
        const auto number = detail::read_in_range<std::uint8_t>(value).value_or(0);
        out = number <= highest ? number : 0;
    }
    static void write(json::Writer& writer, std::uint8_t value) { json::write(writer, value); }
};

namespace detail {

constexpr bool is_tag_number(std::string_view key) {
    return key == "track" || key == "discNumber" || key == "bpm";
}

template <std::size_t... I>
constexpr auto reply_track_fields(std::index_sequence<I...>) {
    constexpr auto strict = json_fields(json::Tag<Track>{});
    const auto pick = [&]<std::size_t N>(std::integral_constant<std::size_t, N>) {
        constexpr auto field = std::get<N>(strict.fields);
        if constexpr (is_tag_number(field.rules.key)) {
            using T = std::remove_cvref_t<decltype(std::declval<Track>().*(field.member))>;
            return field.template with<OutOfRangeAsAbsent<T>>();
        } else if constexpr (field.rules.key == "rating") {
            return field.template with<RatingOrNone>();
        } else {
            return field;
        }
    };
    return json::fields("Track", pick(std::integral_constant<std::size_t, I>{})...);
}

}  // namespace detail

/// A `Track` as a server reply carries it.
struct ReplyTrack {
    static constexpr auto table = detail::reply_track_fields(
        std::make_index_sequence<std::tuple_size_v<decltype(json_fields(json::Tag<Track>{}).fields)>>{});

    static void read(json::Value value, Track& out) { table.read(value, out); }
    static void write(json::Writer& writer, const Track& track) { table.write(writer, track); }
};

/// A list of reply tracks; one that can't be read fails the list.
struct ReplyTrackList {
    static void read(json::Value value, std::vector<Track>& out) {
        out.clear();
        value.elements([&](json::Value element) { ReplyTrack::read(element, out.emplace_back()); });
    }
    static void write(json::Writer& writer, const std::vector<Track>& tracks) {
        writer.begin_array();
        for (const Track& track : tracks) ReplyTrack::write(writer, track);
        writer.end_array();
    }
};

}  // namespace vantor
