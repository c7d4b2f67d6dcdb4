/*
 * Edits the list of queue entries and steps through it, keeping two things that refer to entries
 * by index in agreement with it: the current entry and the shuffle order. An edit that shifts
 * entries renumbers both in the same call, since a stale index would point at another track.
 * Stepping forward and peeking ahead share one successor rule, so a prefetch matches what is
 * played next if nothing changes in between. While the shuffle order's length differs from the
 * list's, stepping falls back to list order.
 */
#include "player/queue/play_queue.hpp"

#include "base/random.hpp"

#include <algorithm>
#include <numeric>

namespace vantor {

// With the current entry in front, walking `order` from there visits each entry once. With no
// current entry, all indices are shuffled; without shuffle, `order` is left empty.
void PlayQueue::reshuffle(std::uint64_t seed) {
    order.clear();
    if (items.empty() || !shuffle) return;
    std::vector<std::size_t> rest;
    rest.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != current) rest.push_back(i);
    }
    Xorshift(seed).shuffle(rest);
    if (current) order.push_back(*current);
    order.insert(order.end(), rest.begin(), rest.end());
}

// New entries go to the end of the shuffle order unshuffled, so they play after what is already
// lined up, in the order they were added.
void PlayQueue::append(std::vector<QueueItem> added) {
    if (added.empty()) return;
    const std::size_t first = items.size();
    std::move(added.begin(), added.end(), std::back_inserter(items));
    if (!shuffle) return;
    for (std::size_t i = first; i < items.size(); ++i) order.push_back(i);
}

void PlayQueue::insert_next(std::vector<QueueItem> added) {
    if (added.empty()) return;
    const std::size_t at = current ? *current + 1 : items.size();
    const std::size_t count = added.size();
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
    if (!shuffle) return;
    // Entries from `at` on have moved up by `count`, so their indices must follow before the new
    // ones go in. With `current` 1, `order` {1, 2, 0} and two entries inserted at 2, this gives
    // {1, 4, 0}, and the insertion below {1, 2, 3, 4, 0}.
    for (std::size_t& entry : order) {
        if (entry >= at) entry += count;
    }
    std::vector<std::size_t> fresh(count);
    std::iota(fresh.begin(), fresh.end(), at);
    const auto position = current ? std::find(order.begin(), order.end(), *current) : order.end();
    order.insert(position == order.end() ? order.end() : position + 1, fresh.begin(), fresh.end());
}

// An index out of range, or a move to the same place, changes nothing. `to` is the final position,
// so it needs no correction after the erase.
void PlayQueue::move_item(std::size_t from, std::size_t to) {
    if (from >= items.size() || to >= items.size() || from == to) return;
    QueueItem moving = std::move(items[from]);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(from));
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));

    // Entries between the two places shift by one towards the gap. Moving 1 to 3 turns 1 into 3, 2
    // into 1 and 3 into 2; the rest keep their index.
    const auto remap = [&](std::size_t entry) {
        if (entry == from) return to;
        if (from < entry && entry <= to) return entry - 1;
        if (to <= entry && entry < from) return entry + 1;
        return entry;
    };
    if (current) current = remap(*current);
    for (std::size_t& entry : order) entry = remap(entry);
}

bool PlayQueue::remove(std::size_t index) {
    const std::size_t count = items.size();
    if (index >= count) return false;
    const bool was_current = current == index;

    // The successor in shuffle order has to be found before the erase, while `index` still stands
    // in `order`. It is held in the old numbering until the end.
    std::optional<std::size_t> successor;
    if (was_current && shuffle) {
        if (order_valid()) {
            const auto found = std::find(order.begin(), order.end(), index);
            if (found != order.end()) {
                if (found + 1 != order.end()) {
                    successor = *(found + 1);
                } else if (repeat == RepeatMode::All) {
                    successor = order.front();
                }
            }
        } else if (index + 1 < count) {
            successor = index + 1;
        } else if (repeat == RepeatMode::All) {
            successor = 0;
        }
        // With a single entry and repeat All, the order wraps round to the entry being removed,
        // which can't succeed itself.
        if (successor == index) successor.reset();
    }

    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    if (shuffle && !order.empty()) {
        std::erase(order, index);
        for (std::size_t& entry : order) {
            if (entry > index) --entry;
        }
    }

    // Without shuffle, `current` keeps its number, as the following entry has moved into the gap;
    // if the last entry went, it is cleared. With shuffle it takes the successor, renumbered:
    // removing 1 from `order` {1, 3, 0, 2} picks 3, which is now 2.
    if (current && *current > index) {
        --*current;
    } else if (was_current && !shuffle) {
        if (index >= items.size()) current.reset();
    } else if (was_current) {
        current = successor ? std::optional(*successor > index ? *successor - 1 : *successor) : std::nullopt;
    }
    return was_current;
}

// Repeat One comes first and gives the same index back, so `advance` stays on the entry too.
// Without a current entry there is no successor, even in a filled queue.
std::optional<std::size_t> PlayQueue::index_after(std::optional<std::size_t> index) const {
    if (items.empty() || !index) return std::nullopt;
    if (repeat == RepeatMode::One) return index;
    if (shuffle && order_valid()) {
        const auto found = std::find(order.begin(), order.end(), *index);
        if (found == order.end()) return std::nullopt;
        if (found + 1 != order.end()) return *(found + 1);
        return repeat == RepeatMode::All ? std::optional(order.front()) : std::nullopt;
    }
    if (*index + 1 < items.size()) return *index + 1;
    return repeat == RepeatMode::All ? std::optional<std::size_t>(0) : std::nullopt;
}

std::optional<QueueItem> PlayQueue::advance() {
    const auto next = next_index();
    if (!next) return std::nullopt;
    current = next;
    return items[*next];
}

std::optional<QueueItem> PlayQueue::peek_next() const {
    const auto next = next_index();
    return next ? std::optional(items[*next]) : std::nullopt;
}

// The entry that reaches `reach_secs` is still included: lengths of 200, 150 and 100 with a reach
// of 300 give the first two. An unknown length counts as 0, so `most` is what ends the walk when
// lengths are missing or a repeat mode makes it endless.
std::vector<QueueItem> PlayQueue::peek_following(std::uint32_t reach_secs, std::size_t most) const {
    std::vector<QueueItem> following;
    std::uint64_t reached_secs = 0;
    for (auto at = next_index(); at && following.size() < most && reached_secs < reach_secs;
         at = index_after(at)) {
        following.push_back(items[*at]);
        reached_secs += items[*at].duration_secs.value_or(0);
    }
    return following;
}

std::optional<QueueItem> PlayQueue::step_back() {
    if (items.empty() || !current) return std::nullopt;
    std::optional<std::size_t> previous;
    if (shuffle && order_valid()) {
        const auto found = std::find(order.begin(), order.end(), *current);
        if (found == order.end()) return std::nullopt;
        if (found != order.begin()) {
            previous = *(found - 1);
        } else if (repeat == RepeatMode::All) {
            previous = order.back();
        }
    } else if (*current > 0) {
        previous = *current - 1;
    } else if (repeat == RepeatMode::All) {
        previous = items.size() - 1;
    }
    if (!previous) return std::nullopt;
    current = previous;
    return items[*previous];
}

// An earlier entry of the same track is removed first, so a replay moves it to the front. Items
// without a track id are not recorded.
void PlayQueue::push_history(QueueItem item) {
    if (item.track_id.empty()) return;
    std::erase_if(history, [&](const QueueItem& entry) { return entry.track_id == item.track_id; });
    history.insert(history.begin(), std::move(item));
    if (history.size() > history_limit) history.resize(history_limit);
}

// The whole range is shuffled before the cut, so for one seed a smaller `take` gives a prefix of a
// larger one. A `take` above `count` gives them all.
std::vector<std::size_t> shuffled_indices(std::size_t count, std::size_t take, std::uint64_t seed) {
    std::vector<std::size_t> indices(count);
    std::iota(indices.begin(), indices.end(), 0);
    Xorshift(seed).shuffle(indices);
    indices.resize(std::min(take, count));
    return indices;
}

std::uint64_t shuffle_seed(std::int64_t unix_ns) {
    return unix_ns < 0 ? 0x9e3779b97f4a7c15 : static_cast<std::uint64_t>(unix_ns);
}

// With `hint` 4 and matches at 2 and 6, the result is 2. A hint past the end still finds the last
// match.
std::optional<std::size_t> find_nearest_queue_entry(const std::vector<QueueItem>& items,
                                                    std::string_view track_id, std::size_t hint) {
    return find_nearest(items, track_id, hint,
                        [](const QueueItem& item) -> std::string_view { return item.track_id; });
}

std::optional<std::size_t> find_nearest_playlist_entry(const std::vector<Track>& tracks,
                                                       std::string_view track_id, std::size_t hint) {
    return find_nearest(tracks, track_id, hint,
                        [](const Track& track) -> std::string_view { return track.id; });
}

std::optional<std::size_t> find_nearest_str(const std::vector<std::string>& ids, std::string_view id,
                                            std::size_t hint) {
    return find_nearest(ids, id, hint, [](const std::string& each) -> std::string_view { return each; });
}

}  // namespace vantor
