#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vantor::web {

/// Replies worked out from one library snapshot, kept with it: a request asked again, as every
/// browser asks for the same whole-library page, is answered with the text already made, and two
/// that ask at once wait for one making. A copy starts empty, since whatever made a new snapshot
/// may have changed what its replies say. At most `budget` bytes of text and keys are kept; the
/// least recently asked go first.
class ReplyMemo {
  public:
    static constexpr std::size_t default_budget = 32 * 1024 * 1024;

    ReplyMemo() = default;
    explicit ReplyMemo(std::size_t budget) : budget_(budget) {}
    ReplyMemo(const ReplyMemo& other) : budget_(other.budget_) {}
    ReplyMemo& operator=(const ReplyMemo& other);
    ~ReplyMemo() = default;

    /// The reply kept under `key`, or `make()`'s, kept when it fits. What `make` throws reaches
    /// the caller, and a later ask makes it again.
    std::shared_ptr<const std::string> find_or_make(const std::string& key,
                                                    const std::function<std::string()>& make) const;

    /// Bytes of the replies and keys kept now.
    std::size_t bytes() const;

  private:
    struct Entry {
        /// Held while the text is made, so that those who ask meanwhile wait for it. A mutex, not
        /// a once flag: a making that throws must leave the entry to be made again, which a once
        /// flag does only as far as its platform and the thread sanitizer let it.
        std::mutex making;
        /// Under `making`; none until made.
        std::shared_ptr<const std::string> text;
        /// What it counts in `bytes_`: its key, and its text once made. Under the lock.
        std::size_t counted = 0;
    };
    using Order = std::list<std::pair<std::string, std::shared_ptr<Entry>>>;

    /// Under the lock: counts the made entry of `key`, if it is still kept, and drops the oldest
    /// until the rest fit.
    void account(const std::string& key, Entry& entry) const;

    std::size_t budget_ = default_budget;
    mutable std::mutex lock_;
    /// Most recently asked first.
    mutable Order order_;
    mutable std::unordered_map<std::string, Order::iterator> entries_;
    mutable std::size_t bytes_ = 0;
};

}  // namespace vantor::web
