/*
 * Keeps a list of admitted connections and a count per client, both guarded by one mutex, and
 * picks waiting connections to close when a cap is met. `admit` adds an entry and returns a `Slot`
 * holding its iterator; `working` and `waiting` then flip that entry around each request, and the
 * slot's destructor removes it. Closing is only requested here: an entry stays counted until its
 * slot goes, so a total can pass its cap for a while.
 */
#include "web/http/connection_tally.hpp"

namespace vantor::web {

ConnectionTally::Slot::~Slot() {
    tally_->release(entry_);
}

std::list<ConnectionTally::Entry>::iterator ConnectionTally::oldest_waiting(
    const std::function<bool(const Entry&)>& matching) {
    // The caller must hold `lock_`. Stamps come from `clock_`, which moves on with every use, so
    // they order the entries without ties: of waiting stamps 3 and 7, the entry with 3 is taken.
    auto oldest = entries_.end();
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (!entry->waiting || !matching(*entry)) continue;
        if (oldest == entries_.end() || entry->waiting_since < oldest->waiting_since) oldest = entry;
    }
    // Asked once: it counts as at work until it has closed, or has taken a request after all.
    if (oldest != entries_.end()) oldest->waiting = false;
    return oldest;
}

std::unique_ptr<ConnectionTally::Slot> ConnectionTally::admit(const std::shared_ptr<ConnectionTally>& tally,
                                                              const std::string& client, bool forwards,
                                                              Close close) {
    std::vector<Close> closing;
    std::unique_ptr<Slot> slot;
    {
        const std::scoped_lock lock(tally->lock_);
        if (tally->entries_.size() >= tally->total_cap_) {
            const auto oldest = tally->oldest_waiting([](const Entry&) { return true; });
            if (oldest == tally->entries_.end()) return nullptr;
            closing.push_back(oldest->close);
        }
        if (!forwards && tally->per_client_[client] >= tally->per_client_cap_) {
            const auto oldest =
                tally->oldest_waiting([&](const Entry& entry) { return entry.client == client; });
            if (oldest == tally->entries_.end()) {
                // The lookup above creates a zero count for a client that had none, which gets
                // here with a cap of 0; it is erased so that no idle client stays in the map.
                if (tally->per_client_[client] == 0) tally->per_client_.erase(client);
                return nullptr;
            }
            closing.push_back(oldest->close);
        }
        ++tally->per_client_[client];
        tally->entries_.push_front(Entry{client, true, tally->clock_++, std::move(close)});
        slot.reset(new Slot(tally, tally->entries_.begin()));
    }
    // Runs once the lock is released: a callback that came back into the tally would block on the
    // same mutex.
    for (const Close& each : closing) each();
    return slot;
}

void ConnectionTally::waiting(Slot& slot) {
    const std::scoped_lock lock(lock_);
    slot.entry_->waiting = true;
    slot.entry_->waiting_since = clock_++;
}

bool ConnectionTally::working(Slot& slot, const std::string& client) {
    Close closing;
    {
        const std::scoped_lock lock(lock_);
        Entry& entry = *slot.entry_;
        entry.waiting = false;
        if (entry.client == client) return true;
        if (per_client_[client] >= per_client_cap_) {
            const auto oldest = oldest_waiting([&](const Entry& other) { return other.client == client; });
            // A refused connection stays counted under its former client until its slot goes or a
            // later call moves it.
            if (oldest == entries_.end()) return false;
            closing = oldest->close;
        }
        if (--per_client_[entry.client] == 0) per_client_.erase(entry.client);
        entry.client = client;
        ++per_client_[client];
    }
    if (closing) closing();
    return true;
}

void ConnectionTally::release(std::list<Entry>::iterator entry) {
    const std::scoped_lock lock(lock_);
    const auto found = per_client_.find(entry->client);
    if (found != per_client_.end() && --found->second == 0) per_client_.erase(found);
    entries_.erase(entry);
}

std::size_t ConnectionTally::total() const {
    const std::scoped_lock lock(lock_);
    return entries_.size();
}

}  // namespace vantor::web
