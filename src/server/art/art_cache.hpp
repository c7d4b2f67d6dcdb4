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

namespace vantor {

/// The cover images of "Library/Caches/vantor/art", one file per cover id and size, shared by both
/// programs, which may write the folder at the same time. A missing image is fetched once; a failed
/// fetch is not tried again for 600 seconds. Safe from any thread.
class ArtCache {
  public:
    /// The art folder under `home`. The clock times the failures.
    explicit ArtCache(const Path& home, const Clock& clock = system_clock());

    /// "<sanitised id>-<size>" in the art folder. Looks at nothing.
    Path file_path(std::string_view id, std::uint32_t size) const;

    /// That path when a regular file is there.
    std::optional<Path> cached_file(std::string_view id, std::uint32_t size) const;

    /// The image's bytes, from the folder or else from the server, which stores them; none when
    /// neither has a usable image.
    std::optional<std::string> fetch(const SubsonicClient& client, std::string_view id, std::uint32_t size);

    /// As `fetch`, for a caller that reads the file itself.
    std::optional<Path> fetch_file(const SubsonicClient& client, std::string_view id, std::uint32_t size);

    /// How often the cached files of this id were dropped.
    std::uint64_t key_generation(std::string_view id) const;

    /// Deletes every file and forgets every failure; fetches under way keep nothing. The files deleted.
    std::size_t clear();

    /// Drops what is cached for one id, in every size.
    void forget_key(std::string_view id);

    const Path& folder() const { return dir_; }

  private:
    struct Fetched {
        Path path;
        std::string bytes;
    };
    std::optional<Fetched> download(const SubsonicClient& client, std::string_view id, std::uint32_t size);
    void note_failure(std::string_view id, std::uint32_t size, std::uint64_t generation_then);

    Path dir_;
    const Clock& clock_;
    http::Client client_;

    std::mutex failures_lock_;
    std::map<std::pair<std::string, std::uint32_t>, Instant, std::less<>> failures_;
    mutable std::mutex generations_lock_;
    std::map<std::string, std::uint64_t, std::less<>> generations_;
    std::atomic<std::uint64_t> generation_ = 0;
};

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
