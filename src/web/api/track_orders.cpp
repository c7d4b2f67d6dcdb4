/*
 * Keeps track orders newest first under one mutex, each found again only by its key together with
 * the very snapshot it was made from.
 */
#include "web/api/track_orders.hpp"

namespace vantor::web {

TrackOrders::Order TrackOrders::find(const std::shared_ptr<const LibrarySnapshot>& snapshot,
                                     const std::string& key) {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
        if (entry.key == key && entry.snapshot.lock() == snapshot) return entry.order;
    }
    return nullptr;
}

void TrackOrders::keep(const std::shared_ptr<const LibrarySnapshot>& snapshot, std::string key, Order order) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [](const Entry& entry) { return entry.snapshot.expired(); });
    entries_.push_front(Entry{snapshot, std::move(key), std::move(order)});
    // A ninth entry pushes out the one kept longest ago; being found does not renew an entry.
    if (entries_.size() > kept) entries_.pop_back();
}

}  // namespace vantor::web
