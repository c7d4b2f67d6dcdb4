#pragma once

#include "base/files.hpp"
#include "player/queue/play_queue.hpp"

#include <string>
#include <string_view>

namespace vantor {

/// `queue.json` as it is read and written. Only version 1 exists.
struct SavedQueueIn {
    std::uint32_t version = 1;
    std::vector<QueueItem> items;
    std::vector<QueueItem> history;
    std::optional<std::size_t> current;
    bool shuffle = false;
    RepeatMode repeat = RepeatMode::Off;
    float volume = 1.0F;
    std::optional<double> position_secs;
};

constexpr auto json_fields(json::Tag<SavedQueueIn>) {
    using json::defaulted;
    using json::required;
    return json::fields(
        "SavedQueueIn", required("version", &SavedQueueIn::version), required("items", &SavedQueueIn::items),
        defaulted("history", &SavedQueueIn::history), defaulted("current", &SavedQueueIn::current),
        defaulted("shuffle", &SavedQueueIn::shuffle), defaulted("repeat", &SavedQueueIn::repeat),
        defaulted("volume", &SavedQueueIn::volume), defaulted("position_secs", &SavedQueueIn::position_secs));
}

/// `Library/Application Support/vantor/queue.json`.
Path queue_json_path();

/// The file's text: compact, with the keys in the order of `SavedQueueIn`.
std::string queue_file_text(const PlayQueue& queue);

/// The queue a file describes, made consistent; the default queue for any file that can't be used.
/// The shuffle order is left empty: the caller reshuffles.
PlayQueue queue_from_file_text(std::string_view text);

/// Writes the file whole, creating its folder. The old file stays when this fails.
[[nodiscard]] Result<void> save_queue(const Path& path, const PlayQueue& queue);

/// Reads the file, or gives the default queue, and rebuilds the shuffle order with `seed`. A file
/// that can't be used is first copied to "queue.json.bak".
PlayQueue load_queue(const Path& path, std::uint64_t seed);

}  // namespace vantor
