#pragma once

#include "base/text.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

/// Positions filed under texts, such as the tracks of each album id, each list in ascending order:
/// all the lists lie in one vector, and the map holds where each begins and how long it is, where a
/// map of vectors holds a vector and a block of its own for every text.
class FiledPositions {
  public:
    FiledPositions() = default;
    /// Files each of the positions `0` to `count - 1` under `key_of(position)`, none when that is
    /// absent.
    template <class KeyOf>
    FiledPositions(std::size_t count, KeyOf&& key_of);

    std::size_t size() const { return runs_.size(); }
    /// The positions filed under `key`; none when it has none.
    std::span<const Position> find(std::string_view key) const {
        const auto found = runs_.find(key);
        if (found == runs_.end()) return {};
        return std::span<const Position>(positions_).subspan(found->second.first, found->second.count);
    }

    friend bool operator==(const FiledPositions&, const FiledPositions&) = default;

  private:
    struct Run {
        Position first = 0;
        Position count = 0;
        friend bool operator==(const Run&, const Run&) = default;
    };
    StringMap<Run> runs_;
    Positions positions_;
};

template <class KeyOf>
FiledPositions::FiledPositions(std::size_t count, KeyOf&& key_of) {
    // Each position's run, counted first, then each run placed after those first met before it.
    std::vector<Run*> run_of(count, nullptr);
    std::vector<Run*> met;
    for (std::size_t position = 0; position < count; ++position) {
        const std::optional<std::string_view> key = key_of(position);
        if (!key) continue;
        auto found = runs_.find(*key);
        if (found == runs_.end()) {
            found = runs_.emplace(std::string(*key), Run{}).first;
            met.push_back(&found->second);
        }
        ++found->second.count;
        run_of[position] = &found->second;
    }
    Position filed = 0;
    for (Run* run : met) {
        run->first = filed;
        filed += run->count;
        run->count = 0;
    }
    positions_.resize(filed);
    for (std::size_t position = 0; position < count; ++position) {
        if (Run* run = run_of[position])
            positions_[run->first + run->count++] = static_cast<Position>(position);
    }
}

}  // namespace vantor
