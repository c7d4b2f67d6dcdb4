/*
 * Turns a queue into JSON text and back, and keeps that text in a file. Reading checks the saved
 * values against the queue's own rules before they are used. The shuffle order is not in the text,
 * so loading rebuilds it from a seed.
 */
#include "player/queue/saved_queue.hpp"

#include "base/paths.hpp"

#include <cmath>

namespace vantor {

Path queue_json_path() {
    return support_folder() / "queue.json";
}

std::string queue_file_text(const PlayQueue& queue) {
    const SavedQueueIn saved{
        .items = queue.items,
        .history = queue.history,
        .current = queue.current,
        .shuffle = queue.shuffle,
        .repeat = queue.repeat,
        .volume = queue.volume,
        .position_secs = queue.position_secs,
    };
    return json::to_text(saved);
}

namespace {

/// None for a file that can't be used.
std::optional<PlayQueue> queue_in(std::string_view text) {
    auto parsed = json::parse<SavedQueueIn>(text);
    if (!parsed || parsed->version != 1) return std::nullopt;
    SavedQueueIn& saved = *parsed;

    PlayQueue queue;
    queue.items = std::move(saved.items);
    // An index outside the list is dropped, which keeps the rule that `current` lies below
    // `items.size()`. The position below depends on this check, since it means nothing without a
    // current entry.
    if (saved.current && *saved.current < queue.items.size()) queue.current = saved.current;
    queue.history = std::move(saved.history);
    if (queue.history.size() > PlayQueue::history_limit) queue.history.resize(PlayQueue::history_limit);
    if (saved.position_secs && std::isfinite(*saved.position_secs) && *saved.position_secs >= 0 &&
        queue.current) {
        queue.position_secs = saved.position_secs;
    }
    // Held to 0..1; a NaN fails both comparisons and becomes 1.
    queue.volume = saved.volume < 0 ? 0.0F : (saved.volume <= 1 ? saved.volume : 1.0F);
    queue.shuffle = saved.shuffle;
    queue.repeat = saved.repeat;
    return queue;
}

}  // namespace

// Unusable text gives a default queue. `order` is empty here, so a shuffled queue steps in list
// order until `reshuffle` is called.
PlayQueue queue_from_file_text(std::string_view text) {
    return queue_in(text).value_or(PlayQueue{});
}

Result<void> save_queue(const Path& path, const PlayQueue& queue) {
    return save_file(path, queue_file_text(queue));
}

// A file that can't be read gives a default queue with no backup.
PlayQueue load_queue(const Path& path, std::uint64_t seed) {
    const auto text = read_file(path);
    std::optional<PlayQueue> read = text ? queue_in(*text) : std::nullopt;
    // The next save replaces a file that can't be used: what it held is kept beside it.
    if (text && !read) backup_unreadable_file(path);
    PlayQueue queue = std::move(read).value_or(PlayQueue{});
    queue.reshuffle(seed);
    return queue;
}

}  // namespace vantor
