#pragma once

#include "base/cancel.hpp"
#include "base/file.hpp"
#include "library/album.hpp"

#include <optional>
#include <vector>

// The two library caches, `library.json` and `tracks.json`: the whole library as the last sync left
// it, so that the library shows at once at start. Both programs read and write them. A file of
// another version is ignored and overwritten by the next sync.

namespace vantor {

inline constexpr std::uint32_t library_cache_version = 5;
inline constexpr std::uint32_t tracks_cache_version = 3;

Path library_cache_path();
Path tracks_cache_path();

/// The file's whole text: one line of compact JSON, without a line break at its end.
std::string library_cache_text(const std::vector<Album>& albums);
std::string tracks_cache_text(const std::vector<Track>& tracks);

/// The albums of a cache text of the current version. Anything else, or any fault, gives nothing.
std::optional<std::vector<Album>> parse_library_cache(std::string_view text);
std::optional<std::vector<Track>> parse_tracks_cache(std::string_view text);

/// Nothing when the file is missing, unreadable, broken or of another version; never a message.
std::optional<std::vector<Album>> load_library_cache(const Path& path);
std::optional<std::vector<Track>> load_tracks_cache(const Path& path);

/// The same, but a read under way gives up once `stop` is set, within a few hundred tracks, and
/// gives nothing: no track of a half-read file is ever used. For a read that a quit must not wait for.
std::optional<std::vector<Track>> load_tracks_cache(const Path& path, const CancelFlag& stop);

/// Creates the folders above `path`, then replaces the file in one rename.
[[nodiscard]] Result<void> write_library_cache(const Path& path, const std::vector<Album>& albums);
[[nodiscard]] Result<void> write_tracks_cache(const Path& path, const std::vector<Track>& tracks);

}  // namespace vantor
