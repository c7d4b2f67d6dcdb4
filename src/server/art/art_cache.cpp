/*
 * Keeps cover images in one folder on disk and fills it from a Subsonic server. A lookup tests the
 * kept file first; on a miss the image is received into memory, checked, written under a temporary
 * name and renamed into place. Each download notes the counters of its key and of the whole cache
 * before its request, and `place` renames only if it finds both unmoved, so clearing and
 * forgetting raise a counter before they delete. Revalidation goes through the same receive and
 * place steps, and keeps its result in the file's modification time: the server's date and the
 * round.
 */
#include "server/art/art_cache.hpp"

#include "base/date.hpp"
#include "base/files.hpp"
#include "base/image_header.hpp"
#include "base/text.hpp"
#include "base/unicode.hpp"
#include "server/art/whole_image.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

namespace vantor {
namespace {

constexpr auto failure_pause = std::chrono::seconds(600);
// Applied to the declared Content-Length before a body is read, and again to the bytes as they
// arrive, since the length may be missing or wrong. Exactly this size still passes.
constexpr std::size_t max_image_bytes = 20 * 1024 * 1024;

// Bytes from 0x80 up fail whether `char` is signed or not: as negative numbers they miss the lower
// bound, as positive ones the upper.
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
    // A length that is missing or does not parse refuses nothing here; `receive` counts the bytes
    // itself.
    const auto declared = length ? parse_integer<std::uint64_t>(*length) : std::nullopt;
    return !declared || *declared <= max_image_bytes;
}

std::string cover_url(const SubsonicClient& client, std::string_view id, std::uint32_t size) {
    return client.method_url("getCoverArt", {{"id", std::string(id)}, {"size", std::to_string(size)}});
}

// None both for a missing header and for one that is no date. A file stored without a date keeps
// the time at which it was written.
std::optional<std::int64_t> modified_secs(const http::Head& head) {
    const auto modified = head.headers.find("Last-Modified");
    return modified ? parse_http_date(*modified) : std::nullopt;
}

/// A kept file's modification time: the server's date in seconds, the round in nanoseconds.
struct Modified {
    std::int64_t secs = 0;
    std::uint32_t round = 0;
};

std::optional<Modified> file_modified(const Path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return Modified{static_cast<std::int64_t>(status.st_mtim.tv_sec),
                    static_cast<std::uint32_t>(status.st_mtim.tv_nsec)};
}

void set_modified(const Path& path, Modified modified) {
    // The access time is left alone. The remainder keeps the nanoseconds below the 1,000,000,000
    // that `utimensat` requires: round 999,999,999 is stored as it is, 1,000,000,000 would become
    // 0, which means no round.
    const timespec times[2] = {
        {.tv_sec = 0, .tv_nsec = UTIME_OMIT},
        {.tv_sec = static_cast<time_t>(modified.secs), .tv_nsec = modified.round % max_cover_round}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

/// A temporary name that neither this process nor the other program uses.
Path temporary_path(const Path& final_path) {
    static std::atomic<std::uint64_t> counter = 0;
    // The process id separates programs, the counter separates threads: "al-1-300.4711-0.tmp". The
    // name lies in the final file's folder, so the rename stays within one file system.
    // `cover_key_of` finds no key in it, as "0.tmp" is not all digits, so `forget_keys` passes
    // over files being written.
    return Path(final_path) += fmt::format(".{}-{}.tmp", ::getpid(), counter++);
}

bool names_regular_file(const Path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

/// The key of a file named "<key>-<size>": "al-1-300" is of "al-1"; none for any other name.
std::optional<std::string_view> cover_key_of(std::string_view name) {
    // The last dash is the one that counts, because a key may hold dashes itself.
    const auto dash = name.rfind('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size()) return std::nullopt;
    if (!std::ranges::all_of(name.substr(dash + 1), is_ascii_digit)) return std::nullopt;
    return name.substr(0, dash);
}

}  // namespace

std::uint64_t stable_hash(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        // Without the cast a negative `char` would be sign-extended and change the upper 56 bits
        // too, so the hash, and the file names built from it, would differ between systems.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

CoverCheck cover_check_for(const ServerRelease& release) {
    return release.version && *release.version >= cover_dates_follow_images ? CoverCheck::ByDate
                                                                            : CoverCheck::ByBytes;
}

std::string sanitize_cache_key(std::string_view key) {
    std::string kept;
    // "al-1" passes unchanged. "a/b" leaves "ab", two characters of three, and becomes "ab_" with
    // 16 hex digits. A result holds only kept characters, so sanitising it again changes nothing.
    for (const char c : key) {
        if (is_ascii_alphanumeric(c) || c == '-' || c == '_') kept += c;
    }
    // "a/b" and "ab" must not share a file: a key that lost characters says which it was.
    if (kept.size() != key.size()) kept += fmt::format("_{:016x}", stable_hash(key));
    return kept;
}

// The clock is held by reference and must outlive the cache. The folder is not created here but by
// `place`, before a file is written.
ArtCache::ArtCache(const Path& home, const Clock& clock)
    : dir_(home / "Library/Caches/vantor/art"),
      clock_(clock),
      client_({.connect_timeout = std::chrono::seconds(10), .total_timeout = std::chrono::seconds(20)}) {}

Path ArtCache::file_path(std::string_view id, std::uint32_t size) const {
    return dir_ / fmt::format("{}-{}", sanitize_cache_key(id), size);
}

std::optional<Path> ArtCache::cached_file(std::string_view id, std::uint32_t size) const {
    Path path = file_path(id, size);
    // No cover is empty or cut short: such a file is one whose bytes never all reached the disk
    // before the power went, as an older build renamed them into place, and the next fetch
    // replaces it.
    const auto file = File::open_to_read(path);
    // Asked of the open descriptor, not the path, so that size and content belong to the same file
    // even if another one is renamed over it meanwhile.
    struct stat status {};
    if (!file || ::fstat(file->descriptor(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
        return std::nullopt;
    if (!holds_whole_image(*file, static_cast<std::uint64_t>(status.st_size))) return std::nullopt;
    return path;
}

// An id never forgotten counts as 0 and gets no entry. This takes `generations_lock_`, which is
// not recursive, so a caller must not hold it.
std::uint64_t ArtCache::key_generation(std::string_view id) const {
    const std::scoped_lock lock(generations_lock_);
    const auto found = generations_.find(sanitize_cache_key(id));
    return found != generations_.end() ? found->second : 0;
}

std::optional<std::string> ArtCache::fetch(const SubsonicClient& client, std::string_view id,
                                           std::uint32_t size) {
    if (const auto path = cached_file(id, size)) {
        auto bytes = read_file(*path);
        // A file that vanishes between the test and this read gives none; it is not downloaded in
        // the same call.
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
        // Held only for the lookup, so that no other thread waits for the network. The key is the
        // raw id with the size: a failure at 300 does not hold back 600.
        const std::scoped_lock lock(failures_lock_);
        const auto found = failures_.find(std::pair(std::string(id), size));
        if (found != failures_.end() && clock_.now() - found->second < failure_pause) return std::nullopt;
    }
    // Must be read before the request starts. Read afterwards, it would already include a forget
    // that happened during the transfer, and the outdated image would be kept.
    const Generations then = generations(id);
    const auto failed = [&] {
        note_failure(id, size, then.key);
        return std::nullopt;
    };
    auto image = receive(client, id, size);
    if (!image) return failed();
    Path path = file_path(id, size);
    switch (place(path, *image, id, then)) {
        case Placed::Yes: return Fetched{std::move(path), std::move(image->bytes)};
        // Not noted as a failure: the image itself was fine, so the next request may fetch it at
        // once.
        case Placed::Overtaken: return std::nullopt;
        case Placed::Failed: return failed();
    }
    return std::nullopt;
}

std::optional<ArtCache::Received> ArtCache::receive(const SubsonicClient& client, std::string_view id,
                                                    std::uint32_t size) const {
    Received image;
    bool keepable = false;
    const auto received = client_.stream(
        {.url = cover_url(client, id, size)},
        [&](const http::Head& head) {
            // Decided from the head, so that a refused answer is stopped before its body is
            // gathered. Stays false if no head arrives.
            keepable = is_keepable_image(head);
            image.modified_secs = modified_secs(head);
            return keepable ? http::Flow::Continue : http::Flow::Stop;
        },
        [&](std::string_view chunk) {
            image.bytes.append(chunk);
            return image.bytes.size() <= max_image_bytes ? http::Flow::Continue : http::Flow::Stop;
        });
    // An empty body is refused here because `cached_file` would never accept the file it makes.
    if (!received || !keepable || image.bytes.empty()) return std::nullopt;
    // An image that decodes to more than any cover needs (a decompression bomb) is not kept.
    if (const auto header = read_image_header(image.bytes);
        header && header->size && is_beyond_any_cover(*header->size)) {
        return std::nullopt;
    }
    return image;
}

ArtCache::Placed ArtCache::place(const Path& path, const Received& image, std::string_view id,
                                 Generations then) {
    if (!create_folders(dir_)) return Placed::Failed;
    const Path staged = temporary_path(path);
    // On stable storage before its name is, or a power cut could leave part of it under that name.
    const auto written = File::create_new(staged).and_then([&](const File& file) {
        // The order matters: writing would change the modification time again, so the date is set
        // after it, and before the sync and the rename, so that the file never shows under its
        // final name without its date.
        return file.write_all(image.bytes).and_then([&] {
            // The date the server gave the image, so that a later look at its head alone tells a change.
            if (image.modified_secs) set_modified(staged, {*image.modified_secs, then.round});
            return file.sync();
        });
    });
    if (!written) {
        ::unlink(staged.c_str());
        return Placed::Failed;
    }

    // Under this lock `forget_key` can't come between the test and the rename.
    const std::scoped_lock lock(generations_lock_);
    // Looked up here rather than through `key_generation`, which would lock the same mutex a
    // second time. If the fetch began at 0 and the id was forgotten since, 1 stands here and the
    // image is dropped.
    const auto found = generations_.find(sanitize_cache_key(id));
    const bool current =
        (found != generations_.end() ? found->second : 0) == then.key && generation_.load() == then.all;
    if (!current) {
        ::unlink(staged.c_str());
        return Placed::Overtaken;
    }
    // The rename replaces an existing file in one step, so a reader opens either the old image or
    // the new one.
    if (::rename(staged.c_str(), path.c_str()) != 0) {
        ::unlink(staged.c_str());
        // Another fetch, here or in the other program, may have put the same image there.
        if (!names_regular_file(path)) return Placed::Failed;
    }
    return Placed::Yes;
}

ArtCache::Generations ArtCache::generations(std::string_view id) const {
    return {key_generation(id), generation_.load(std::memory_order_acquire), round_.load()};
}

bool ArtCache::checked_in(std::string_view id, std::uint32_t size, std::uint32_t round) const {
    const auto modified = file_modified(file_path(id, size));
    // Round 0 must be ruled out first: a file whose time carries no nanoseconds reads as 0 and
    // would match.
    return round != 0 && modified && modified->round == round;
}

Revalidation ArtCache::revalidate(const SubsonicClient& client, std::string_view id, std::uint32_t size,
                                  CoverCheck how, std::uint32_t round) {
    const Path path = file_path(id, size);
    const auto kept = file_modified(path);
    if (!kept) return Revalidation::Failed;
    const std::optional<std::int64_t> kept_secs = kept->secs;
    Generations then = generations(id);
    // The caller's round replaces the one from `set_round`, so that a replaced file is marked with
    // the round that asked.
    then.round = round;
    if (how == CoverCheck::ByDate) {
        std::optional<std::int64_t> server_secs;
        bool keepable = false;
        const auto head = client_.stream(
            {.method = http::Method::Head, .url = cover_url(client, id, size)},
            [&](const http::Head& answer) {
                keepable = is_keepable_image(answer);
                server_secs = modified_secs(answer);
                return http::Flow::Continue;
            },
            [](std::string_view) { return http::Flow::Continue; });
        if (!head || !keepable) return Revalidation::Failed;
        // Any difference counts, an older date too. An answer without a date never equals the kept
        // one, so the image itself is then fetched and compared.
        if (server_secs == kept_secs) {
            // The seconds stay and only the round changes; round 0 clears an earlier mark.
            set_modified(path, {kept->secs, round});
            return Revalidation::Unchanged;
        }
    }
    const auto image = receive(client, id, size);
    if (!image) return Revalidation::Failed;
    if (const auto bytes = read_file(path); bytes && *bytes == image->bytes) {
        // The same image, perhaps under a new date, as after the server restarted for its placeholder.
        set_modified(path, {image->modified_secs.value_or(kept->secs), round});
        return Revalidation::Unchanged;
    }
    // An overtaken image also reports as failed. Revalidation neither heeds nor adds to the noted
    // failures.
    return place(path, *image, id, then) == Placed::Yes ? Revalidation::Replaced : Revalidation::Failed;
}

void ArtCache::note_failure(std::string_view id, std::uint32_t size, std::uint64_t generation_then) {
    // After a forget the id may be tried again at once; noting an older fetch's failure would
    // block it for the whole pause.
    if (key_generation(id) != generation_then) return;
    const Instant now = clock_.now();
    const std::scoped_lock lock(failures_lock_);
    // Expired entries go whenever a new one is added, which keeps the map from growing without
    // end.
    std::erase_if(failures_, [&](const auto& entry) { return now - entry.second >= failure_pause; });
    failures_.insert_or_assign(std::pair(std::string(id), size), now);
}

std::size_t ArtCache::clear() {
    // Raised before the files go. In the other order a fetch could still find its count unchanged
    // after the deletion and put its image back.
    generation_.fetch_add(1);
    {
        const std::scoped_lock lock(failures_lock_);
        failures_.clear();
    }
    return clear_dir_files(dir_);
}

void ArtCache::forget_keys(const std::vector<std::string>& ids) {
    if (ids.empty()) return;
    // A set, so that ids given twice, or sharing a key, raise the counter once.
    std::set<std::string, std::less<>> keys;
    for (const std::string& id : ids) keys.insert(sanitize_cache_key(id));
    {
        const std::scoped_lock lock(generations_lock_);
        for (const std::string& key : keys) ++generations_[key];
    }
    {
        const std::scoped_lock lock(failures_lock_);
        // Failures are stored under raw ids, so each is sanitised before the comparison.
        std::erase_if(failures_, [&](const auto& entry) {
            return keys.contains(sanitize_cache_key(entry.first.first));
        });
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, error)) {
        const std::string name = entry.path().filename();
        // Whole keys are compared: forgetting "al-1" removes "al-1-300" and "al-1-600" but not
        // "al-10-300".
        if (const auto key = cover_key_of(name); key && keys.contains(*key)) ::unlink(entry.path().c_str());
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
        // Stops at the largest number instead of wrapping round; the test subtracts because the
        // sum itself could overflow.
        stats.bytes = bytes > UINT64_MAX - stats.bytes ? UINT64_MAX : stats.bytes + bytes;
    }
    return stats;
}

std::size_t clear_dir_files(const Path& folder) {
    std::size_t removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // The test follows links but `unlink` does not, so a link's target stays. Only successful
        // removals count.
        if (names_regular_file(entry.path()) && ::unlink(entry.path().c_str()) == 0) ++removed;
    }
    return removed;
}

std::optional<Path> fetch_cover_art_task(const SubsonicClient& client, const std::string& id,
                                         std::uint32_t size, ArtCache& cache) {
    return cache.fetch_file(client, id, size);
}

}  // namespace vantor
