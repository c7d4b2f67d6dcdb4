#pragma once

#include "base/text.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace vantor {

/// Positions in a list of albums or tracks, ascending and without repeats.
using Positions = std::vector<std::size_t>;

/// Appends `position` to the list of `key`, unless the key is empty or the list ends with it
/// already: callers visit the positions in order, so each list stays ascending.
inline void file_under(StringMap<Positions>& map, std::string key, std::size_t position) {
    if (key.empty()) return;
    Positions& list = map[std::move(key)];
    if (list.empty() || list.back() != position) list.push_back(position);
}

}  // namespace vantor
