#pragma once

#include "player/source/track_source.hpp"

#include <memory>
#include <mutex>
#include <variant>

namespace vantor {

/// Where a prefetch thread leaves its result: nothing yet, an opened decoder, or the failure.
struct PrefetchSlot {
    std::mutex mutex;
    std::variant<std::monostate, std::unique_ptr<OpenedDecoder>, SourceFailure> result;
};

/// The worker's side of one prefetch. Dropping it before its decoder was taken cancels the download.
class PrefetchHandle {
  public:
    PrefetchHandle(PlaySource source, CancelFlag cancel, std::shared_ptr<PrefetchSlot> slot)
        : source_(std::move(source)), cancel_(std::move(cancel)), slot_(std::move(slot)) {}
    ~PrefetchHandle() {
        if (!consumed_) cancel_.cancel();
    }
    PrefetchHandle(const PrefetchHandle&) = delete;
    PrefetchHandle& operator=(const PrefetchHandle&) = delete;

    const PlaySource& source() const { return source_; }
    void replace_source(PlaySource source) { source_ = std::move(source); }
    const CancelFlag& cancel_flag() const { return cancel_; }
    PrefetchSlot& slot() const { return *slot_; }
    void mark_consumed() { consumed_ = true; }

  private:
    PlaySource source_;
    CancelFlag cancel_;
    std::shared_ptr<PrefetchSlot> slot_;
    bool consumed_ = false;
};

/// Opens `source` on a "vantor-prefetch" thread.
std::unique_ptr<PrefetchHandle> spawn_prefetch(const SourceServices& services, PlaySource source);

}  // namespace vantor
