/*
 * Looks up or makes a reply in stages: the memo-wide lock guards the map, the recency list and the
 * byte count, while an entry's own mutex guards its making. A slow making so holds up only callers
 * with the same key. The text's size is added afterwards, back under the memo-wide lock, and
 * eviction happens there.
 */
#include "web/reply_memo.hpp"

namespace vantor::web {

ReplyMemo& ReplyMemo::operator=(const ReplyMemo& other) {
    if (this == &other) return *this;
    const std::scoped_lock lock(lock_);
    budget_ = other.budget_;
    order_.clear();
    entries_.clear();
    bytes_ = 0;
    return *this;
}

std::shared_ptr<const std::string> ReplyMemo::find_or_make(const std::string& key,
                                                           const std::function<std::string()>& make) const {
    std::shared_ptr<Entry> entry;
    {
        const std::scoped_lock lock(lock_);
        if (const auto found = entries_.find(key); found != entries_.end()) {
            // Splicing keeps the iterator stored in the map valid.
            order_.splice(order_.begin(), order_, found->second);
            entry = found->second->second;
        } else {
            entry = std::make_shared<Entry>();
            entry->counted = key.size();
            order_.emplace_front(key, entry);
            entries_.emplace(key, order_.begin());
            bytes_ += entry->counted;
        }
    }
    std::shared_ptr<const std::string> text;
    bool made_here = false;
    {
        const std::scoped_lock making(entry->making);
        if (!entry->text) {
            entry->text = std::make_shared<const std::string>(make());
            made_here = true;
        }
        text = entry->text;
    }
    if (made_here) {
        const std::scoped_lock lock(lock_);
        account(key, *entry);
    }
    return text;
}

void ReplyMemo::account(const std::string& key, Entry& entry) const {
    const auto found = entries_.find(key);
    // During the making the entry may have been evicted, even replaced under the same key;
    // counting its text then would add bytes no eviction subtracts.
    if (found != entries_.end() && found->second->second.get() == &entry) {
        entry.counted += entry.text->size();
        bytes_ += entry.text->size();
    }
    // The newest stays even when it alone is over the budget, until another displaces it.
    while (bytes_ > budget_ && order_.size() > 1) {
        // With budget 100 and entries counting 60 (oldest) and 70, 130 falls to 70. The map entry
        // goes first, as oldest_key lives in the node pop_back destroys.
        const auto& [oldest_key, oldest] = order_.back();
        bytes_ -= oldest->counted;
        entries_.erase(oldest_key);
        order_.pop_back();
    }
}

std::size_t ReplyMemo::bytes() const {
    const std::scoped_lock lock(lock_);
    return bytes_;
}

}  // namespace vantor::web
