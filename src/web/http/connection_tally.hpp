#pragma once

#include <boost/asio/ip/address.hpp>

#include <cstddef>
#include <map>
#include <mutex>

namespace vantor::web {

/// The connections being served, in all and per peer address, against a cap for each. Safe from
/// any thread.
class ConnectionTally {
  public:
    ConnectionTally(std::size_t total_cap, std::size_t per_peer_cap)
        : total_cap_(total_cap), per_peer_cap_(per_peer_cap) {}

    /// Counts a new connection from `peer`, unless that passes a cap. Each admitted one is
    /// `release`d once.
    bool admit(const boost::asio::ip::address& peer);
    void release(const boost::asio::ip::address& peer);

    std::size_t total() const;

  private:
    const std::size_t total_cap_;
    const std::size_t per_peer_cap_;
    mutable std::mutex lock_;
    std::size_t total_ = 0;
    std::map<boost::asio::ip::address, std::size_t> per_peer_;
};

}  // namespace vantor::web
