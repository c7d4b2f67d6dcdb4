/*
 * Decides which kept covers wait for a question to the server. `synced` opens a new count that
 * makes earlier marks stale and returns the covers asked for last, which wait only once handed to
 * `ask_about`; others enter the queue through `asked_for`. `take` and `done` bracket each
 * question. The public methods hold `lock_`, which isn't recursive, so the private helpers rely on
 * it and must not lock again.
 */
#include "server/art/cover_checks.hpp"

#include <algorithm>
#include <set>
#include <string_view>

namespace vantor {

bool CoverChecks::doubt(const Key& key, Known& known) {
    if (synced_ == 0 || known.checked == synced_) return false;
    // Marked before the answer is known, so a second ask in the same sync returns false above and
    // can't queue the key twice.
    known.checked = synced_;
    return !art_.vouched->contains(key.first) && !cache_.checked_in(key.first, key.second, art_.round);
}

void CoverChecks::asked_for(const Key& key) {
    const std::scoped_lock lock(lock_);
    Known& known = known_[key];
    known.asked = ++asks_;
    if (doubt(key, known)) wait(key);
    // The key just asked for has the highest count, so it survives the cut.
    if (known_.size() > remembered) forget_oldest();
}

void CoverChecks::wait(const Key& key) {
    queue_.push_back(key);
    if (queue_.size() > waiting) {
        // Asked for long ago: asked about when it is asked for again.
        if (const auto dropped = known_.find(queue_.front()); dropped != known_.end())
            dropped->second.checked = 0;
        // With 0 as its mark, the dropped cover differs from `synced_` again and is doubted at its
        // next ask.
        queue_.pop_front();
    }
}

void CoverChecks::ask_about(const std::vector<Key>& newest_first) {
    const std::scoped_lock lock(lock_);
    // The newest at the back, where `take` looks first.
    for (auto key = newest_first.rbegin(); key != newest_first.rend(); ++key) wait(*key);
}

void CoverChecks::forget(const std::vector<std::string>& ids) {
    const std::scoped_lock lock(lock_);
    const std::set<std::string_view> gone(ids.begin(), ids.end());
    std::erase_if(known_, [&](const auto& entry) { return gone.contains(entry.first.first); });
    std::erase_if(queue_, [&](const Key& key) { return gone.contains(key.first); });
}

void CoverChecks::clear() {
    const std::scoped_lock lock(lock_);
    known_.clear();
    // `running_` stays, since questions already taken still call `done`.
    queue_.clear();
}

void CoverChecks::fetched(const Key& key) {
    const std::scoped_lock lock(lock_);
    Known& known = known_[key];
    known.asked = ++asks_;
    known.checked = synced_;
    if (known_.size() > remembered) forget_oldest();
}

void CoverChecks::forget_oldest() {
    // Drops the older half at once, so that a long run of new covers sorts rarely.
    std::vector<std::uint64_t> asks;
    asks.reserve(known_.size());
    for (const auto& [key, known] : known_) asks.push_back(known.asked);
    const auto middle = asks.begin() + static_cast<std::ptrdiff_t>(asks.size() / 2);
    std::ranges::nth_element(asks, middle);
    // Counts are unique: of 4097 covers, the 2048 below the middle go and 2049 stay.
    const std::uint64_t oldest_kept = *middle;
    std::erase_if(known_, [&](const auto& entry) { return entry.second.asked < oldest_kept; });
    std::erase_if(queue_, [&](const Key& key) { return !known_.contains(key); });
}

std::vector<CoverChecks::Key> CoverChecks::synced(const SyncedArt& art) {
    const std::scoped_lock lock(lock_);
    ++synced_;
    art_ = art;
    // Covers still waiting lose their place but not their question: their marks belong to an
    // earlier sync.
    queue_.clear();
    std::vector<Key> now;
    for (Key& key : newest_asked(known_, shown)) {
        if (doubt(key, known_[key])) now.push_back(std::move(key));
    }
    return now;
}

std::optional<CoverChecks::Question> CoverChecks::take() {
    const std::scoped_lock lock(lock_);
    if (running_ >= in_flight || queue_.empty()) return std::nullopt;
    // What was asked for last is what a page shows now.
    Key key = std::move(queue_.back());
    queue_.pop_back();
    ++running_;
    return Question{.key = std::move(key), .how = art_.check, .round = art_.round};
}

void CoverChecks::done() {
    const std::scoped_lock lock(lock_);
    if (running_ > 0) --running_;
}

}  // namespace vantor
