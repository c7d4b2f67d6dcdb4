#include "server/art/art_cache.hpp"

#include "base/files.hpp"
#include "base/image_header.hpp"
#include "base/text.hpp"
#include "base/unicode.hpp"

#include <unistd.h>

#include <algorithm>

namespace vantor {
namespace {

constexpr auto failure_pause = std::chrono::seconds(600);
constexpr std::size_t max_image_bytes = 20 * 1024 * 1024;

bool visible_ascii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7e); });
}

/// Whether an answer's head promises an image that may be kept.
bool is_keepable_image(const http::Head& head) {
    if (head.status < 200 || head.status > 299) return false;
    const auto type = head.headers.find("Content-Type");
    if (!type || !visible_ascii(*type) || !type->starts_with("image/")) return false;
    // The server marks its placeholder for missing art this way.
    if (const auto cache = head.headers.find("Cache-Control");
        cache && visible_ascii(*cache) && contains(ascii_lower(*cache), "no-store")) {
        return false;
    }
    const auto length = head.headers.find("Content-Length");
    const auto declared = length ? parse_integer<std::uint64_t>(*length) : std::nullopt;
    return !declared || *declared <= max_image_bytes;
}

/// A temporary name that neither this process nor the other program uses.
Path temporary_path(const Path& final_path) {
    static std::atomic<std::uint64_t> counter = 0;
    return Path(final_path) += fmt::format(".{}-{}.tmp", ::getpid(), counter++);
}

bool names_regular_file(const Path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

/// Whether a file name is "<key>-<size>": "al-1" owns "al-1-300", not "al-1-2-300".
bool names_cover_of(std::string_view name, std::string_view key) {
    if (!name.starts_with(key) || name.size() < key.size() + 2 || name[key.size()] != '-') return false;
    return std::ranges::all_of(name.substr(key.size() + 1), is_ascii_digit);
}

/// FNV-1a: the same number in both programs and on every system, unlike `std::hash`.
std::uint64_t stable_hash(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace

std::string sanitize_cache_key(std::string_view key) {
    std::string kept;
    for (const char c : key) {
        if (is_ascii_alphanumeric(c) || c == '-' || c == '_') kept += c;
    }
    // "a/b" and "ab" must not share a file: a key that lost characters says which it was.
    if (kept.size() != key.size()) kept += fmt::format("_{:016x}", stable_hash(key));
    return kept;
}

ArtCache::ArtCache(const Path& home, const Clock& clock)
    : dir_(home / "Library/Caches/vantor/art"),
      clock_(clock),
      client_({.connect_timeout = std::chrono::seconds(10), .total_timeout = std::chrono::seconds(20)}) {}

Path ArtCache::file_path(std::string_view id, std::uint32_t size) const {
    return dir_ / fmt::format("{}-{}", sanitize_cache_key(id), size);
}

std::optional<Path> ArtCache::cached_file(std::string_view id, std::uint32_t size) const {
    Path path = file_path(id, size);
    return names_regular_file(path) ? std::optional(std::move(path)) : std::nullopt;
}

std::uint64_t ArtCache::key_generation(std::string_view id) const {
    const std::scoped_lock lock(generations_lock_);
    const auto found = generations_.find(sanitize_cache_key(id));
    return found != generations_.end() ? found->second : 0;
}

std::optional<std::string> ArtCache::fetch(const SubsonicClient& client, std::string_view id,
                                           std::uint32_t size) {
    if (const auto path = cached_file(id, size)) {
        auto bytes = read_file(*path);
        return bytes ? std::optional(std::move(*bytes)) : std::nullopt;
    }
    auto fetched = download(client, id, size);
    return fetched ? std::optional(std::move(fetched->bytes)) : std::nullopt;
}

std::optional<Path> ArtCache::fetch_file(const SubsonicClient& client, std::string_view id,
                                         std::uint32_t size) {
    if (auto path = cached_file(id, size)) return path;
    auto fetched = download(client, id, size);
    return fetched ? std::optional(std::move(fetched->path)) : std::nullopt;
}

std::optional<ArtCache::Fetched> ArtCache::download(const SubsonicClient& client, std::string_view id,
                                                    std::uint32_t size) {
    {
        const std::scoped_lock lock(failures_lock_);
        const auto found = failures_.find(std::pair(std::string(id), size));
        if (found != failures_.end() && clock_.now() - found->second < failure_pause) return std::nullopt;
    }
    const std::uint64_t key_generation_then = key_generation(id);
    const std::uint64_t generation_then = generation_.load(std::memory_order_acquire);
    const auto failed = [&] {
        note_failure(id, size, key_generation_then);
        return std::nullopt;
    };

    std::string bytes;
    bool keepable = false;
    const auto received = client_.stream(
        {.url = client.method_url("getCoverArt", {{"id", std::string(id)}, {"size", std::to_string(size)}})},
        [&](const http::Head& head) {
            keepable = is_keepable_image(head);
            return keepable ? http::Flow::Continue : http::Flow::Stop;
        },
        [&](std::string_view chunk) {
            bytes.append(chunk);
            return bytes.size() <= max_image_bytes ? http::Flow::Continue : http::Flow::Stop;
        });
    if (!received || !keepable || bytes.empty()) return failed();
    // An image that decodes to more than any cover needs (a decompression bomb) is not kept.
    if (const auto header = read_image_header(bytes);
        header && header->size && is_beyond_any_cover(*header->size)) {
        return failed();
    }

    if (!create_folders(dir_)) return failed();
    Fetched fetched{file_path(id, size), std::move(bytes)};
    const Path staged = temporary_path(fetched.path);
    const auto written =
        File::create_new(staged).and_then([&](const File& file) { return file.write_all(fetched.bytes); });
    if (!written) {
        ::unlink(staged.c_str());
        return failed();
    }

    enum class Placed { Yes, Overtaken, Failed } placed = Placed::Yes;
    {
        // Under this lock `forget_key` can't come between the test and the rename.
        const std::scoped_lock lock(generations_lock_);
        const auto found = generations_.find(sanitize_cache_key(id));
        const bool current = (found != generations_.end() ? found->second : 0) == key_generation_then &&
                             generation_.load() == generation_then;
        if (!current) {
            ::unlink(staged.c_str());
            placed = Placed::Overtaken;
        } else if (::rename(staged.c_str(), fetched.path.c_str()) != 0) {
            ::unlink(staged.c_str());
            // Another fetch, here or in the other program, may have put the same image there.
            if (!names_regular_file(fetched.path)) placed = Placed::Failed;
        }
    }
    if (placed == Placed::Failed) return failed();
    if (placed == Placed::Overtaken) return std::nullopt;
    return fetched;
}

void ArtCache::note_failure(std::string_view id, std::uint32_t size, std::uint64_t generation_then) {
    if (key_generation(id) != generation_then) return;
    const Instant now = clock_.now();
    const std::scoped_lock lock(failures_lock_);
    std::erase_if(failures_, [&](const auto& entry) { return now - entry.second >= failure_pause; });
    failures_.insert_or_assign(std::pair(std::string(id), size), now);
}

std::size_t ArtCache::clear() {
    generation_.fetch_add(1);
    {
        const std::scoped_lock lock(failures_lock_);
        failures_.clear();
    }
    return clear_dir_files(dir_);
}

void ArtCache::forget_key(std::string_view id) {
    const std::string key = sanitize_cache_key(id);
    {
        const std::scoped_lock lock(generations_lock_);
        ++generations_[key];
    }
    {
        const std::scoped_lock lock(failures_lock_);
        std::erase_if(failures_,
                      [&](const auto& entry) { return sanitize_cache_key(entry.first.first) == key; });
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, error)) {
        const std::string name = entry.path().filename();
        if (names_cover_of(name, key)) ::unlink(entry.path().c_str());
    }
}

DirStats dir_file_stats(const Path& folder) {
    DirStats stats;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code status_error;
        const auto status = entry.symlink_status(status_error);
        if (status_error || !std::filesystem::is_regular_file(status)) continue;
        const auto bytes = entry.file_size(status_error);
        if (status_error) continue;
        ++stats.files;
        stats.bytes = bytes > UINT64_MAX - stats.bytes ? UINT64_MAX : stats.bytes + bytes;
    }
    return stats;
}

std::size_t clear_dir_files(const Path& folder) {
    std::size_t removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (names_regular_file(entry.path()) && ::unlink(entry.path().c_str()) == 0) ++removed;
    }
    return removed;
}

std::optional<Path> fetch_cover_art_task(const SubsonicClient& client, const std::string& id,
                                         std::uint32_t size, ArtCache& cache) {
    return cache.fetch_file(client, id, size);
}

}  // namespace vantor
