#pragma once

#include "base/files.hpp"
#include "offline/offline_records.hpp"
#include "server/write_backs.hpp"

#include <memory>
#include <mutex>
#include <optional>

// One account's offline store: `Library/Application Support/vantor/offline/<digest of the account key>/`
// with `index.json`, `plays.json` and the `files` folder.

namespace vantor {

/// How a stored file read when the store was opened. A file that did not parse is copied to "<name>.bak"
/// before it is first replaced; one that could not be read is never replaced by this store.
struct StoredFile {
    enum State { Absent, Read, Rejected, Unreadable };
    State state = Absent;
    /// Why it could not be read.
    std::string reason;
};

/// The store's contents in memory, which are the authority: the files are read once and afterwards
/// only written, whole. Plain data; whoever holds it owns it whole.
struct OfflineStore {
    Path dir;
    Index index;
    /// Oldest first.
    std::vector<Play> plays;
    StoredFile index_file;
    StoredFile plays_file;

    /// Reads the account's store, or starts an empty one. Never fails and creates nothing, but deletes
    /// the ".part" files that an unfinished download left, and, with an index read whole, the files
    /// that no entry names.
    static OfflineStore open(std::string_view account_key);

    Path files_dir() const { return dir / "files"; }

    /// Writes `index.json` whole.
    [[nodiscard]] Result<void> save_index();
    /// Writes `plays.json` whole.
    [[nodiscard]] Result<void> save_plays();

    /// The track's kept file, when the index lists one that has its recorded size on disk.
    std::optional<Path> kept_file_path(std::string_view track_id) const;

    /// The path of a listed file; none when its name is no plain file name.
    std::optional<Path> file_path(const KeptFile& file) const;

    /// The sum of the listed files' sizes.
    std::uint64_t kept_bytes() const;

    /// Appends a play and saves the log; a failed save leaves it for the next one.
    void record_play(std::string_view track_id, std::int64_t at_ms);
};

/// The store's `files` folder, opened once for many checks: a check then costs one name lookup, not
/// a walk down the whole path.
class KeptFolder {
  public:
    explicit KeptFolder(const OfflineStore& store);
    ~KeptFolder();
    KeptFolder(const KeptFolder&) = delete;
    KeptFolder& operator=(const KeptFolder&) = delete;

    /// The listed file is on disk, following links, with its recorded size, which is not 0.
    bool has_recorded_size(const KeptFile& file) const;

  private:
    int descriptor_ = -1;
};

/// `Library/Application Support/vantor/offline`.
Path offline_root();

/// A name that stays inside its folder: not empty, no "/", not "." or "..".
bool is_plain_file_name(std::string_view name);

/// One account's store, shared by every task of that account behind one lock. Each task step holds
/// the lock for its whole work, a whole download included, so the drawing thread never takes it.
class SharedOfflineStore final : public PlayLog {
  public:
    explicit SharedOfflineStore(OfflineStore store) : store_(std::move(store)) {}

    /// Runs `work` with the store to itself. Blocks while another step holds it.
    template <class Work>
    decltype(auto) with(Work&& work) {
        const std::lock_guard lock(mutex_);
        return std::forward<Work>(work)(store_);
    }

    /// Logs a play that could not be sent; safe from any thread.
    std::size_t record_play(const std::string& track_id, std::uint64_t at_ms) override;

  private:
    std::mutex mutex_;
    OfflineStore store_;
};

/// The one store object of the account while anyone holds it, opened when nobody does. Two callers
/// never work on two copies of one account's files.
std::shared_ptr<SharedOfflineStore> shared_offline_store(const std::string& account_key);

}  // namespace vantor
