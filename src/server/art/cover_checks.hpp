#pragma once

#include "server/art/art_stamps.hpp"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantor {

/// The keys of the `count` entries asked for last, newest first: entries whose `asked` counts up
/// with every ask.
template <class Map>
std::vector<typename Map::key_type> newest_asked(const Map& entries, std::size_t count) {
    std::vector<std::pair<std::uint64_t, const typename Map::key_type*>> asked;
    asked.reserve(entries.size());
    for (const auto& [key, entry] : entries) asked.emplace_back(entry.asked, &key);
    const std::size_t kept = std::min(asked.size(), count);
    std::partial_sort(asked.begin(), asked.begin() + static_cast<std::ptrdiff_t>(kept), asked.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<typename Map::key_type> newest;
    newest.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) newest.push_back(*asked[i].second);
    return newest;
}

/// Which kept covers to ask the server about, for a program that serves them from the art folder:
/// after each sync every kept cover is asked about once, at once for the ones asked for last and any
/// other when it is next asked for, a few at a time, the newest first. Covers whose records carry
/// their image's hash need no question. Remembers a bounded number of covers. Safe from any thread.
class CoverChecks {
  public:
    using Key = std::pair<std::string, std::uint32_t>;
    /// A kept cover to ask about, how, and the round its answer is current in.
    struct Question {
        Key key;
        CoverCheck how = CoverCheck::ByBytes;
        std::uint32_t round = 0;
    };

    /// The covers kept there, whose files tell the round they were last found current in.
    explicit CoverChecks(const ArtCache& cache) : cache_(cache) {}

    /// How many are asked about at once.
    static constexpr std::size_t in_flight = 2;
    /// How many may wait; the oldest go, to be checked when asked for again.
    static constexpr std::size_t waiting = 256;
    /// How many of those asked for last are asked about as soon as a sync ends.
    static constexpr std::size_t shown = 64;
    /// How many covers are remembered at all; the ones asked for longest ago go first.
    static constexpr std::size_t remembered = 4096;

    /// A kept cover was served. It waits for its question when none was asked since the last sync.
    void asked_for(const Key& key);
    /// A cover fetched now is as new as the server's: no question for it until the next sync.
    void fetched(const Key& key);
    /// A sync ended with what its records said of the art: the kept covers are doubted once more,
    /// and the `shown` asked for last wait for their questions at once. Gives them, newest first.
    std::vector<Key> synced(const SyncedArt& art);
    /// Those to be asked about next, newest first: what `synced` gave, for a program that asks about
    /// them in their turn.
    void ask_about(const std::vector<Key>& newest_first);
    /// Covers fetched anew in every size: what they were is of no more use.
    void forget(const std::vector<std::string>& ids);
    /// Everything, for another server; questions under way still end with `done`.
    void clear();
    /// The next cover to ask about, unless `in_flight` are asked already or none waits. Call `done`
    /// once its answer came.
    std::optional<Question> take();
    void done();

  private:
    struct Known {
        /// The sync since which it was asked about, or fetched.
        std::uint64_t checked = 0;
        /// The count of asks when it was last asked for.
        std::uint64_t asked = 0;
    };

    /// Marks it asked about in this sync; false when it was, in this run or an earlier one, or needs
    /// no question.
    bool doubt(const Key& key, Known& known);
    /// Queues it as the newest, dropping the oldest beyond `waiting`.
    void wait(const Key& key);
    void forget_oldest();

    const ArtCache& cache_;
    std::mutex lock_;
    std::map<Key, Known, std::less<>> known_;
    std::deque<Key> queue_;
    std::size_t running_ = 0;
    std::uint64_t asks_ = 0;
    /// Raised by every sync; 0 before the first, when there is nothing to ask about.
    std::uint64_t synced_ = 0;
    SyncedArt art_;
};

}  // namespace vantor
