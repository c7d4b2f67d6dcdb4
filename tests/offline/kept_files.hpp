#pragma once

#include "offline/offline_store.hpp"
#include "support/temp_home.hpp"

#include <algorithm>

namespace vantor::test {

inline Track song(std::string id, std::optional<std::string> album_id,
                  std::optional<std::string> suffix = "flac") {
    Track track;
    track.id = std::move(id);
    track.title = "Title of " + track.id;
    track.albumId = std::move(album_id);
    track.suffix = std::move(suffix);
    return track;
}

/// Lists a file of `bytes` for the track and puts it on disk.
inline void keep_file(OfflineStore& store, const Track& track, std::size_t bytes = 10) {
    const std::string name = track.id + ".flac";
    put_file(store.files_dir() / name, std::string(bytes, 'a'));
    store.index.files.insert_or_assign(
        std::string(track.id), KeptFile{name, bytes, track.size.value_or(bytes), track.albumId.value_or("")});
}

/// The ids of the listed files whose file is on disk.
inline std::vector<std::string> files_on_disk(const OfflineStore& store) {
    std::vector<std::string> ids;
    for (const auto& [id, file] : store.index.files) {
        if (std::filesystem::exists(store.files_dir() / file.name)) ids.push_back(id);
    }
    std::ranges::sort(ids);
    return ids;
}

}  // namespace vantor::test
