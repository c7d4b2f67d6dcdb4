#pragma once

#include <algorithm>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

namespace vantor {

/// A map kept as one vector of pairs in key order: for the small maps that many records hold,
/// mostly empty, where a `std::map` takes forty-eight bytes and a node of its own per entry. Reads,
/// walks and compares as that map does; a change moves the entries after it.
template <class Key, class Value>
class FlatMap {
  public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<Key, Value>;
    using const_iterator = typename std::vector<value_type>::const_iterator;
    using iterator = const_iterator;

    FlatMap() = default;
    FlatMap(std::initializer_list<value_type> entries) {
        for (const value_type& entry : entries) insert_or_assign(entry.first, entry.second);
    }
    FlatMap(const std::map<Key, Value>& entries) : entries_(entries.begin(), entries.end()) {}

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    const_iterator find(const Key& key) const {
        const auto at = lower_bound(key);
        return at != entries_.end() && at->first == key ? at : entries_.end();
    }
    bool contains(const Key& key) const { return find(key) != end(); }

    /// A key already held takes the new value.
    void insert_or_assign(const Key& key, Value value) {
        const auto at = entries_.begin() + (lower_bound(key) - entries_.cbegin());
        if (at != entries_.end() && at->first == key) {
            at->second = std::move(value);
        } else {
            entries_.emplace(at, key, std::move(value));
        }
    }
    void clear() { entries_.clear(); }

    friend bool operator==(const FlatMap&, const FlatMap&) = default;

  private:
    const_iterator lower_bound(const Key& key) const {
        return std::lower_bound(
            entries_.begin(), entries_.end(), key,
            [](const value_type& entry, const Key& sought) { return entry.first < sought; });
    }

    std::vector<value_type> entries_;
};

}  // namespace vantor
