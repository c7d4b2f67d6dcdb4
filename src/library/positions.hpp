#pragma once

#include "base/text.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

/// A position in a list of albums or tracks. Four bytes: the lists, and the maps of them that the
/// library keeps by artist, album, label and the like, are held for every album and track.
using Position = std::uint32_t;
/// Positions in a list of albums or tracks, ascending and without repeats.
using Positions = std::vector<Position>;

/// Appends `position` to the list of `key`, unless the key is empty or the list ends with it
/// already: callers visit the positions in order, so each list stays ascending.
inline void file_under(StringMap<Positions>& map, std::string key, Position position) {
    if (key.empty()) return;
    Positions& list = map[std::move(key)];
    if (list.empty() || list.back() != position) list.push_back(position);
}

/// Gives back the room that each list grew into beyond its positions: a map that is filled once and
/// then only read, such as the tracks of each artist, would otherwise hold a quarter more.
inline void give_back_spare(StringMap<Positions>& map) {
    for (auto& entry : map) entry.second.shrink_to_fit();
}

}  // namespace vantor
