#pragma once

#include "base/clock.hpp"
#include "base/file.hpp"
#include "server/subsonic_client.hpp"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantor {

/// How a kept cover is asked whether the server's image is still the same. No release up to 0.63.2
/// answers a conditional request for a cover, so the question costs a request either way.
enum class CoverCheck {
    /// The cover's Last-Modified follows its album's images (0.62 on): the head of the answer tells,
    /// and only a changed date costs the image itself.
    ByDate,
    /// Nothing but the image tells (0.55 to 0.61): it is fetched again and compared.
    ByBytes,
};

/// Rounds run from 1 to one below this: a kept file carries the round it was last found current in
/// as the nanoseconds of its modification time, whose seconds are the server's Last-Modified. A
/// build that reads only the seconds, or a file system that keeps none, loses nothing but the round.
inline constexpr std::uint32_t max_cover_round = 1'000'000'000;

/// How a release is asked: by date from 0.62, else by the image, also for a build that names no release.
CoverCheck cover_check_for(const ServerRelease& release);

enum class Revalidation {
    /// The kept file is the server's image, or the server sent nothing better.
    Unchanged,
    /// The file now holds the image the server sends.
    Replaced,
    /// No usable answer: the kept file stays.
    Failed,
};

/// The cover images of "Library/Caches/vantor/art", one file per cover id and size, shared by both
/// programs, which may write the folder at the same time. A missing image is fetched once; a failed
/// fetch is not tried again for 600 seconds. Safe from any thread.
class ArtCache {
  public:
    /// The art folder under `home`. The clock times the failures.
    explicit ArtCache(const Path& home, const Clock& clock = system_clock());

    /// "<sanitised id>-<size>" in the art folder. Looks at nothing.
    Path file_path(std::string_view id, std::uint32_t size) const;

    /// That path when a regular file is there that holds a whole image, as its format tells
    /// (`holds_whole_image`): a file that a power cut left empty or cut short is fetched again.
    std::optional<Path> cached_file(std::string_view id, std::uint32_t size) const;

    /// The image's bytes, from the folder or else from the server, which stores them; none when
    /// neither has a usable image.
    std::optional<std::string> fetch(const SubsonicClient& client, std::string_view id, std::uint32_t size);

    /// As `fetch`, for a caller that reads the file itself.
    std::optional<Path> fetch_file(const SubsonicClient& client, std::string_view id, std::uint32_t size);

    /// Asks the server whether the kept image of `id` at `size` is still its image, and keeps the one it
    /// sends now in the same file, marked current in `round` unless that is 0. A kept file carries the
    /// server's Last-Modified as its modification time. Failed when nothing is kept.
    Revalidation revalidate(const SubsonicClient& client, std::string_view id, std::uint32_t size,
                            CoverCheck how, std::uint32_t round = 0);

    /// Whether the kept file of `id` at `size` was found current in `round`: asked about, or
    /// fetched, since the sync that named it. Never for round 0.
    bool checked_in(std::string_view id, std::uint32_t size, std::uint32_t round) const;

    /// The round of the latest sync, which the covers fetched from now on are marked current in.
    void set_round(std::uint32_t round) { round_.store(round); }

    /// How often the cached files of this id were dropped.
    std::uint64_t key_generation(std::string_view id) const;

    /// Deletes every file and forgets every failure; fetches under way keep nothing. The files deleted.
    std::size_t clear();

    /// Drops what is cached for one id, in every size.
    void forget_key(std::string_view id) { forget_keys({std::string(id)}); }
    /// The same for many, in one look through the folder.
    void forget_keys(const std::vector<std::string>& ids);

    const Path& folder() const { return dir_; }

  private:
    struct Fetched {
        Path path;
        std::string bytes;
    };
    /// An image the server sent, fit to keep, with its Last-Modified when that reads as a date.
    struct Received {
        std::string bytes;
        std::optional<std::int64_t> modified_secs;
    };
    struct Generations {
        std::uint64_t key = 0;
        std::uint64_t all = 0;
        /// The round when the fetch began.
        std::uint32_t round = 0;
    };
    enum class Placed { Yes, Overtaken, Failed };

    std::optional<Fetched> download(const SubsonicClient& client, std::string_view id, std::uint32_t size);
    std::optional<Received> receive(const SubsonicClient& client, std::string_view id,
                                    std::uint32_t size) const;
    /// Puts the bytes in place of the file unless the id was forgotten or the cache cleared since `then`.
    Placed place(const Path& path, const Received& image, std::string_view id, Generations then);
    Generations generations(std::string_view id) const;
    void note_failure(std::string_view id, std::uint32_t size, std::uint64_t generation_then);

    Path dir_;
    const Clock& clock_;
    http::Client client_;

    std::mutex failures_lock_;
    std::map<std::pair<std::string, std::uint32_t>, Instant, std::less<>> failures_;
    mutable std::mutex generations_lock_;
    std::map<std::string, std::uint64_t, std::less<>> generations_;
    std::atomic<std::uint64_t> generation_ = 0;
    std::atomic<std::uint32_t> round_ = 0;
};

/// FNV-1a: the same number in both programs and on every system, unlike `std::hash`.
std::uint64_t stable_hash(std::string_view text);

/// Keeps only ASCII letters, digits, "-" and "_": such a key names a file inside its folder. A key
/// that loses characters gets a hash of the whole key after "_", so that keys differing only in
/// dropped characters name different files. Both programs name their shared files with it.
std::string sanitize_cache_key(std::string_view key);

struct DirStats {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;

    friend bool operator==(const DirStats&, const DirStats&) = default;
};

/// The regular files directly in a folder, not following links; none when it can't be listed.
DirStats dir_file_stats(const Path& folder);

/// Deletes the regular files directly in a folder (a link to one is removed itself); how many went.
std::size_t clear_dir_files(const Path& folder);

/// The desktop's cover task: the cached file of a cover, fetched first when missing.
std::optional<Path> fetch_cover_art_task(const SubsonicClient& client, const std::string& id,
                                         std::uint32_t size, ArtCache& cache);

}  // namespace vantor
