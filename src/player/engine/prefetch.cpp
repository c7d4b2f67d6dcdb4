/*
 * Opens a track ahead of its turn on a detached thread, which leaves the outcome in a slot shared
 * with the returned handle.
 */
#include "player/engine/prefetch.hpp"

#include "player/engine/background.hpp"

#include <exception>

namespace vantor {

std::unique_ptr<PrefetchHandle> spawn_prefetch(const SourceServices& services, PlaySource source) {
    auto slot = std::make_shared<PrefetchSlot>();
    CancelFlag cancel;
    // Captured by copy: the thread may outlive the handle, and `source` and `cancel` are moved
    // from below.
    auto started = spawn_detached("vantor-prefetch", [services, source, cancel, slot] {
        std::variant<std::monostate, std::unique_ptr<OpenedDecoder>, SourceFailure> result;
        try {
            auto opened = open_track_source(services, source, cancel);
            if (opened) {
                result = std::move(*opened);
            } else {
                result = std::move(opened.error());
            }
        } catch (const std::exception&) {
            result = SourceFailure("prefetch thread panicked");
        }
        // Locked only now, so that a look into the slot never waits for the opening itself.
        const std::lock_guard lock(slot->mutex);
        slot->result = std::move(result);
    });
    // Without a thread nobody else would fill the slot, and it would stay empty for good.
    if (!started) {
        const std::lock_guard lock(slot->mutex);
        slot->result = SourceFailure(fmt::format("spawn prefetch thread: {}", started.error()));
    }
    return std::make_unique<PrefetchHandle>(std::move(source), std::move(cancel), std::move(slot));
}

}  // namespace vantor
