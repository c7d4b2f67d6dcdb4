/*
 * Keeps edits visible before the server answers: insert records one, resolve confirms or undoes
 * it, and get overlays it on lists, all ordered by one shared counter.
 */
#include "app/pending_edits.hpp"

namespace vantor {

std::uint64_t PendingEdits::insert(const std::string& id, std::uint8_t value, std::uint8_t current) {
    const auto found = entries_.find(id);
    // Ratings going 3, 4, 5 keep prior at 3 while the 4 is unconfirmed; if both edits fail, 3
    // comes back.
    const std::uint8_t prior =
        found != entries_.end() && !found->second.confirmed ? found->second.prior : current;
    entries_.insert_or_assign(id, Entry{value, prior, ++counter_, false, 0});
    return counter_;
}

std::optional<std::uint8_t> PendingEdits::resolve(const std::string& id, std::uint64_t seq,
                                                  std::uint8_t value, bool ok) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return std::nullopt;
    Entry& entry = found->second;
    if (entry.seq == seq) {
        if (ok) {
            entry.confirmed = true;
            // Confirming takes a new number, so a list requested before the answer, with a lower
            // snapshot, still shows the edit.
            entry.confirmed_seq = ++counter_;
            return std::nullopt;
        }
        // Copied out first, since erase destroys the entry.
        const std::uint8_t prior = entry.prior;
        entries_.erase(found);
        return prior;
    }
    // A newer edit of the id is under way; the server now holds what this one sent.
    if (ok && !entry.confirmed) entry.prior = value;
    return std::nullopt;
}

std::optional<std::uint8_t> PendingEdits::get(std::string_view id, std::uint64_t snapshot) const {
    const auto found = entries_.find(id);
    if (found == entries_.end() || !applies(found->second, snapshot)) return std::nullopt;
    return found->second.value;
}

}  // namespace vantor
