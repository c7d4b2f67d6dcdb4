#pragma once

#include "base/text.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace vantor {

/// Optimistic edits of one kind (favourite flags, or ratings) that the server has not answered,
/// or answered after a list now shown was requested. Sequence numbers decide which answer counts:
/// only the answer to the latest edit of an id can roll it back.
class PendingEdits {
  public:
    struct Entry {
        std::uint8_t value = 0;
        /// What a failure restores: the value before the first edit not yet confirmed.
        std::uint8_t prior = 0;
        std::uint64_t seq = 0;
        bool confirmed = false;
        std::uint64_t confirmed_seq = 0;
    };

    /// Records an edit from `current` to `value`; gives its sequence number.
    std::uint64_t insert(const std::string& id, std::uint8_t value, std::uint8_t current);

    /// The server's answer to edit `seq`, which sent `value`. Gives the value to restore when that
    /// edit failed and is still the latest.
    std::optional<std::uint8_t> resolve(const std::string& id, std::uint64_t seq, std::uint8_t value,
                                        bool ok);

    /// The edited value that a list requested when the counter stood at `snapshot` must show:
    /// none when the list already holds the server's answer, or there is no edit.
    std::optional<std::uint8_t> get(std::string_view id, std::uint64_t snapshot) const;

    /// Visits every entry that a list requested at `snapshot` must show.
    template <class Visit>
    void for_each_applying(std::uint64_t snapshot, Visit&& visit) const {
        for (const auto& [id, entry] : entries_) {
            if (applies(entry, snapshot)) visit(id, entry.value);
        }
    }

    std::uint64_t counter() const { return counter_; }
    bool empty() const { return entries_.empty(); }
    void clear() { *this = {}; }

  private:
    static bool applies(const Entry& entry, std::uint64_t snapshot) {
        return !(entry.confirmed && snapshot >= entry.confirmed_seq);
    }

    StringMap<Entry> entries_;
    std::uint64_t counter_ = 0;
};

}  // namespace vantor
