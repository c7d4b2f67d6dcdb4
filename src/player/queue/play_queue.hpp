#pragma once

#include "base/json.hpp"
#include "library/queue_item.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vantor {

enum class RepeatMode : std::uint8_t { Off, All, One };

constexpr auto json_names(json::Tag<RepeatMode>) {
    return std::array<std::string_view, 3>{"Off", "All", "One"};
}

/// The entries the player works through, the one playing, the shuffle order, the repeat mode and
/// the recently played. A plain value on the main thread: every operation is index arithmetic that
/// keeps `current` and `order` consistent.
struct PlayQueue {
    static constexpr std::size_t history_limit = 50;

    std::vector<QueueItem> items;
    /// Below `items.size()` when set.
    std::optional<std::size_t> current;
    /// The shuffle order, valid only while as long as `items`. Never saved.
    std::vector<std::size_t> order;
    bool shuffle = false;
    RepeatMode repeat = RepeatMode::Off;
    /// Newest first, one entry per track.
    std::vector<QueueItem> history;
    float volume = 1.0F;
    /// Where to resume the current entry after a restart.
    std::optional<double> position_secs;

    /// Rebuilds `order` with the current entry first; the same seed gives the same order.
    void reshuffle(std::uint64_t seed);
    void append(std::vector<QueueItem> added);
    /// Inserts right after the current entry, or at the end when there is none.
    void insert_next(std::vector<QueueItem> added);
    /// Moves one entry so that it ends at `to`; `current` and `order` follow it.
    void move_item(std::size_t from, std::size_t to);
    /// True when the removed entry was the current one; the caller then plays `current` or stops.
    bool remove(std::size_t index);

    /// Steps to the next entry by the shuffle and repeat rules and gives it. At the end of the queue
    /// nothing changes and nothing is given.
    std::optional<QueueItem> advance();
    /// What `advance` would give, with no change: the entry to prefetch.
    std::optional<QueueItem> peek_next() const;
    /// What `advance` would give, then what it would give after that, and so on: at most `most`
    /// entries, and none past the one at which their lengths reach `reach_secs`.
    std::vector<QueueItem> peek_following(std::uint32_t reach_secs, std::size_t most) const;
    /// The previous entry; repeat One is not consulted.
    std::optional<QueueItem> step_back();

    void push_history(QueueItem item);

    bool order_valid() const { return !order.empty() && order.size() == items.size(); }

  private:
    std::optional<std::size_t> next_index() const { return index_after(current); }
    std::optional<std::size_t> index_after(std::optional<std::size_t> index) const;
};

/// The first `take` of `count` shuffled indices.
std::vector<std::size_t> shuffled_indices(std::size_t count, std::size_t take, std::uint64_t seed);

/// The seed for a shuffle: the wall-clock time in nanoseconds, or the generator's own default before 1970.
std::uint64_t shuffle_seed(std::int64_t unix_ns);

/// The index of the entry with `id` nearest to `hint` (the hint itself when it matches; the lower
/// of two at equal distance), so that an edit reaches the entry the user saw.
template <class Item, class IdOf>
std::optional<std::size_t> find_nearest(const std::vector<Item>& list, std::string_view id, std::size_t hint,
                                        IdOf id_of) {
    if (hint < list.size() && id_of(list[hint]) == id) return hint;
    std::optional<std::size_t> best;
    std::size_t best_distance = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (id_of(list[i]) != id) continue;
        const std::size_t distance = i > hint ? i - hint : hint - i;
        if (!best || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

std::optional<std::size_t> find_nearest_queue_entry(const std::vector<QueueItem>& items,
                                                    std::string_view track_id, std::size_t hint);
std::optional<std::size_t> find_nearest_playlist_entry(const std::vector<Track>& tracks,
                                                       std::string_view track_id, std::size_t hint);
std::optional<std::size_t> find_nearest_str(const std::vector<std::string>& ids, std::string_view id,
                                            std::size_t hint);

}  // namespace vantor
