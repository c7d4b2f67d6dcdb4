#include "offline/offline_store.hpp"

#include "base/paths.hpp"
#include "offline/digest.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <map>
#include <set>

namespace vantor {
namespace {

/// Reads one whole file of the store into `out`; anything that does not parse leaves it empty.
template <class T>
StoredFile read_stored(const Path& path, T& out) {
    const auto bytes = read_file(path);
    if (!bytes) {
        if (bytes.error() == std::errc::no_such_file_or_directory) return {};
        return {StoredFile::Unreadable, describe(bytes.error())};
    }
    auto parsed = json::parse<T>(*bytes);
    if (!parsed) return {StoredFile::Rejected, parsed.error()};
    out = std::move(*parsed);
    return {StoredFile::Read, {}};
}

/// Replaces a stored file, keeping aside one that did not parse and leaving alone one that could not
/// be read: either may hold what the user kept.
Result<void> replace_stored(const Path& dir, std::string_view name, StoredFile& file, std::string_view text) {
    const Path path = dir / name;
    if (file.state == StoredFile::Unreadable) {
        return fail("can't read {}: {}", path_text(path), file.reason);
    }
    if (auto made = create_folders(dir); !made) return made;
    if (file.state == StoredFile::Rejected) backup_unreadable_file(path);
    auto written = atomic_write(path, text, FileMode::Shared);
    if (written) file = {StoredFile::Read, {}};
    return written;
}

/// Deletes what an interrupted download left at the top of the folder: its "*.part" file, and, given
/// the index as read whole, a file put in place but named by no entry, as by a process ended before it
/// saved the index. An index that could not be read may name every file: then only parts go.
void remove_unfinished_downloads(const Path& files, const Index* read_whole) {
    std::set<std::string, std::less<>> named;
    if (read_whole != nullptr) {
        for (const auto& [track_id, file] : read_whole->files) named.insert(file.name);
    }
    std::error_code error;
    for (std::filesystem::directory_iterator it(files, error), end; !error && it != end;
         it.increment(error)) {
        const Path name = it->path().filename();
        std::error_code ignored;
        // As a file: a folder of that name stays.
        const bool unnamed =
            read_whole != nullptr && it->is_regular_file(ignored) && !named.contains(name.native());
        if (name.extension() == ".part" || unnamed) ::unlink(it->path().c_str());
    }
}

}  // namespace

Path offline_root() {
    return support_folder() / "offline";
}

bool is_plain_file_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && !contains(name, "/") &&
           !contains(name, std::string_view("\0", 1));
}

OfflineStore OfflineStore::open(std::string_view account_key) {
    OfflineStore store;
    store.dir = offline_root() / short_digest(account_key, 8);
    store.index_file = read_stored(store.dir / "index.json", store.index);
    store.plays_file = read_stored(store.dir / "plays.json", store.plays);
    remove_unfinished_downloads(store.files_dir(),
                                store.index_file.state == StoredFile::Read ? &store.index : nullptr);
    return store;
}

Result<void> OfflineStore::save_index() {
    return replace_stored(dir, "index.json", index_file, json::to_text(index, json::Layout::Pretty));
}

Result<void> OfflineStore::save_plays() {
    return replace_stored(dir, "plays.json", plays_file, json::to_text(plays, json::Layout::Pretty));
}

std::optional<Path> OfflineStore::file_path(const KeptFile& file) const {
    if (!is_plain_file_name(file.name)) return std::nullopt;
    return files_dir() / file.name;
}

KeptFolder::KeptFolder(const OfflineStore& store)
    : descriptor_(::open(store.files_dir().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

KeptFolder::~KeptFolder() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

bool KeptFolder::has_recorded_size(const KeptFile& file) const {
    struct stat status {};
    return descriptor_ >= 0 && file.bytes != 0 && is_plain_file_name(file.name) &&
           ::fstatat(descriptor_, file.name.c_str(), &status, 0) == 0 &&
           static_cast<std::uint64_t>(status.st_size) == file.bytes;
}

std::optional<Path> OfflineStore::kept_file_path(std::string_view track_id) const {
    const auto entry = index.files.find(track_id);
    if (entry == index.files.end() || !KeptFolder(*this).has_recorded_size(entry->second))
        return std::nullopt;
    return file_path(entry->second);
}

std::uint64_t OfflineStore::kept_bytes() const {
    std::uint64_t total = 0;
    for (const auto& [id, file] : index.files) total += file.bytes;
    return total;
}

void OfflineStore::record_play(std::string_view track_id, std::int64_t at_ms) {
    plays.push_back({std::string(track_id), at_ms});
    static_cast<void>(save_plays());
}

std::size_t SharedOfflineStore::record_play(const std::string& track_id, std::uint64_t at_ms) {
    constexpr auto latest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return with([&](OfflineStore& store) {
        store.record_play(track_id, static_cast<std::int64_t>(std::min(at_ms, latest)));
        return store.plays.size();
    });
}

std::shared_ptr<SharedOfflineStore> shared_offline_store(const std::string& account_key) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<SharedOfflineStore>, std::less<>> open_stores;
    const std::lock_guard lock(mutex);
    auto& slot = open_stores[account_key];
    if (auto existing = slot.lock()) return existing;
    auto store = std::make_shared<SharedOfflineStore>(OfflineStore::open(account_key));
    slot = store;
    return store;
}

}  // namespace vantor
