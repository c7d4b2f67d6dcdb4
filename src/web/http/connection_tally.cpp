#include "web/http/connection_tally.hpp"

namespace vantor::web {

bool ConnectionTally::admit(const boost::asio::ip::address& peer) {
    const std::scoped_lock lock(lock_);
    if (total_ >= total_cap_) return false;
    std::size_t& from_peer = per_peer_[peer];
    if (from_peer >= per_peer_cap_) {
        if (from_peer == 0) per_peer_.erase(peer);
        return false;
    }
    ++from_peer;
    ++total_;
    return true;
}

void ConnectionTally::release(const boost::asio::ip::address& peer) {
    const std::scoped_lock lock(lock_);
    const auto found = per_peer_.find(peer);
    if (found == per_peer_.end()) return;
    --total_;
    if (--found->second == 0) per_peer_.erase(found);
}

std::size_t ConnectionTally::total() const {
    const std::scoped_lock lock(lock_);
    return total_;
}

}  // namespace vantor::web
