#pragma once

#include "base/files.hpp"
#include "library/queue_item.hpp"
#include "offline/format_class.hpp"
#include "player/engine/commands.hpp"
#include "server/subsonic_client.hpp"

#include <optional>
#include <string>
#include <unordered_map>

namespace vantor {

/// "file://" and the absolute path, each byte outside printable ASCII and each of
/// `"#%/<>?\^`{}` within a component percent-encoded. None for a relative path.
std::optional<std::string> file_url(const Path& path);

/// Where the engine finds an entry: its kept file when that is there, else the server's stream
/// while signed in, else none.
std::optional<PlaySource> source_for_item(const QueueItem& item,
                                          const std::unordered_map<std::string, Path>& kept_files,
                                          const std::optional<SubsonicClient>& client);

}  // namespace vantor
