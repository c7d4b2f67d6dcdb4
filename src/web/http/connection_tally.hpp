#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vantor::web {

/// The connections being served, in all and per client address, against a cap for each. Past a
/// cap, the connection that has waited longest for its next request gives way to the new one: a
/// browser opens a new connection when it has something to ask, and reopens a kept one that was
/// closed. Safe from any thread.
class ConnectionTally {
    struct Entry;

  public:
    /// Asks a connection to close, if it still waits for its next request when it gets to it.
    using Close = std::function<void()>;

    /// One admitted connection, counted until this goes.
    class Slot {
      public:
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

      private:
        friend class ConnectionTally;
        Slot(std::shared_ptr<ConnectionTally> tally, std::list<Entry>::iterator entry)
            : tally_(std::move(tally)), entry_(entry) {}
        std::shared_ptr<ConnectionTally> tally_;
        std::list<Entry>::iterator entry_;
    };

    ConnectionTally(std::size_t total_cap, std::size_t per_client_cap)
        : total_cap_(total_cap), per_client_cap_(per_client_cap) {}

    /// Counts a new connection from `client`, which waits for its first request. Past a cap, closes
    /// the connection that has waited longest (of that client for its cap, of anyone for the
    /// total); none when every connection in the way is at work. A proxy that forwards for many
    /// (`forwards`) meets only the total cap here, and its requests count by the client each is for.
    static std::unique_ptr<Slot> admit(const std::shared_ptr<ConnectionTally>& tally,
                                       const std::string& client, bool forwards, Close close);
    /// The connection waits for its next request.
    void waiting(Slot& slot);
    /// The connection works on a request from `client`. False when that client is past its cap
    /// and none of its connections waits.
    bool working(Slot& slot, const std::string& client);

    std::size_t total() const;

  private:
    struct Entry {
        std::string client;
        bool waiting = true;
        /// When it began to wait, in the order of the tally.
        std::uint64_t waiting_since = 0;
        Close close;
    };

    /// The entry that has waited longest among those `matching`, taken off the waiting; none.
    std::list<Entry>::iterator oldest_waiting(const std::function<bool(const Entry&)>& matching);
    void release(std::list<Entry>::iterator entry);

    const std::size_t total_cap_;
    const std::size_t per_client_cap_;
    mutable std::mutex lock_;
    std::list<Entry> entries_;
    std::unordered_map<std::string, std::size_t> per_client_;
    std::uint64_t clock_ = 0;
};

}  // namespace vantor::web
