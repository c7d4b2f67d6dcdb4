#pragma once

#include "web/library_snapshot.hpp"

#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace vantor::web {

/// The track orders that recent track-list requests made, so that the next page of a list costs
/// only its rows. Each belongs to the snapshot it was made from and dies with it. Safe from any thread.
class TrackOrders {
  public:
    using Order = std::shared_ptr<const std::vector<std::size_t>>;

    Order find(const std::shared_ptr<const LibrarySnapshot>& snapshot, const std::string& key);
    void keep(const std::shared_ptr<const LibrarySnapshot>& snapshot, std::string key, Order order);

  private:
    struct Entry {
        std::weak_ptr<const LibrarySnapshot> snapshot;
        std::string key;
        Order order;
    };
    static constexpr std::size_t kept = 8;

    std::mutex mutex_;
    std::deque<Entry> entries_;
};

}  // namespace vantor::web
