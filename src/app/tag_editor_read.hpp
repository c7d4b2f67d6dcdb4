#pragma once

#include "app/tag_editor_form.hpp"
#include "server/subsonic_client.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantor {

/// What the editor's read hands back: a failure, or an album's or a track's values.
struct EditorRead {
    struct Album {
        std::vector<std::string> paths;
        std::size_t skipped = 0;
        MergedAlbum merged;
    };
    struct Track {
        std::string path;
        TagValues values;
    };
    std::variant<std::string, Album, Track> value;
};

/// Reads the editor's files one after another: the paths known, or, when there are none, those the
/// server gives, where a path from the song sync wins over the album reply's. A path that is not
/// absolute names no file on this machine. Blocking.
EditorRead load_editor_values(KnownFiles known, const EditTarget& target,
                              const std::optional<SubsonicClient>& client, const TrackIndex& synced);

}  // namespace vantor
