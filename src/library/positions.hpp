#pragma once

#include "base/text.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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
/// all the lists lie in one vector, and all the texts in one buffer; a table of their hashes finds
/// where each list begins and how long it is. Some twenty-two bytes and the text's own bytes for
/// every text, where a map of the texts took a node of sixty-four and, past fifteen bytes, a block
/// besides.
class FiledPositions {
    struct Run {
        Position first = 0;
        Position count = 0;
        friend bool operator==(const Run&, const Run&) = default;
    };

  public:
    /// Files positions in ascending order, each under any number of texts.
    class Builder {
      public:
        void reserve(std::size_t keys) { runs_.reserve(keys); }
        /// A handle to the list of `key`, made when it has none; handles stay valid while the builder
        /// lives, so that positions filed under the same texts look them up once.
        std::uint32_t list(std::string_view key);
        /// Appends `position` to a list unless it ends with it already. No position comes after a
        /// greater one.
        void file(std::uint32_t list, Position position);
        FiledPositions finish() &&;

      private:
        StringMap<Run> runs_;
        /// Each list's run, in the order the lists were made, and the last position filed in it.
        std::vector<std::pair<Run*, Position>> lists_;
        std::vector<std::pair<std::uint32_t, Position>> filed_;
    };

    FiledPositions() = default;
    /// Files each of the positions `0` to `count - 1` under `key_of(position)`, none when that is
    /// absent.
    template <class KeyOf>
    FiledPositions(std::size_t count, KeyOf&& key_of);

    /// How many texts have positions.
    std::size_t size() const { return filed_.size(); }
    /// The positions filed under `key`; none when it has none.
    std::span<const Position> find(std::string_view key) const {
        if (slots_.empty()) return {};
        for (std::size_t slot = slot_of(StringHash{}(key));;
             slot = slot + 1 == slots_.size() ? 0 : slot + 1) {
            const std::uint32_t held = slots_[slot];
            if (held == 0) return {};
            if (const Filed& filed = filed_[held - 1]; text_of(filed) == key) return positions_of(filed);
        }
    }

    /// The same texts with the same positions.
    friend bool operator==(const FiledPositions& a, const FiledPositions& b) {
        return a.size() == b.size() && std::ranges::all_of(a.filed_, [&](const Filed& filed) {
                   return std::ranges::equal(a.positions_of(filed), b.find(a.text_of(filed)));
               });
    }

  private:
    /// A text's run, and where the text lies in `texts_`.
    struct Filed {
        Position text_start = 0;
        Position text_size = 0;
        Run run;
    };

    std::string_view text_of(const Filed& filed) const {
        return std::string_view(texts_).substr(filed.text_start, filed.text_size);
    }
    std::span<const Position> positions_of(const Filed& filed) const {
        return std::span<const Position>(positions_).subspan(filed.run.first, filed.run.count);
    }
    std::size_t slot_of(std::size_t hash) const {
        return static_cast<std::size_t>(((hash >> 32) * slots_.size()) >> 32);
    }

    std::string texts_;
    std::vector<Filed> filed_;
    /// The place in `filed_` plus one of the text that each slot holds, by the text's hash; 0 for
    /// an empty slot. Three slots of four are filled.
    std::vector<std::uint32_t> slots_;
    Positions positions_;
};

inline std::uint32_t FiledPositions::Builder::list(std::string_view key) {
    auto found = runs_.find(key);
    if (found == runs_.end()) {
        // The run's count holds the list's handle until `finish`.
        found = runs_.emplace(std::string(key), Run{0, static_cast<Position>(lists_.size())}).first;
        lists_.emplace_back(&found->second, std::numeric_limits<Position>::max());
    }
    return found->second.count;
}

inline void FiledPositions::Builder::file(std::uint32_t list, Position position) {
    Position& last = lists_[list].second;
    if (last == position) return;
    last = position;
    filed_.emplace_back(list, position);
}

inline FiledPositions FiledPositions::Builder::finish() && {
    // Each list's count, then each list placed after those made before it, then its positions in
    // the order they came.
    for (auto& [run, last] : lists_) run->count = 0;
    for (const auto& [list, position] : filed_) ++lists_[list].first->count;
    Position placed = 0;
    for (auto& [run, last] : lists_) {
        run->first = placed;
        placed += run->count;
        run->count = 0;
    }
    FiledPositions made;
    made.positions_.resize(placed);
    for (const auto& [list, position] : filed_) {
        Run& run = *lists_[list].first;
        made.positions_[run.first + run.count++] = position;
    }
    std::size_t text_bytes = 0;
    for (const auto& [text, run] : runs_) text_bytes += text.size();
    made.texts_.reserve(text_bytes);
    made.filed_.reserve(runs_.size());
    for (const auto& [text, run] : runs_) {
        made.filed_.push_back(
            {static_cast<Position>(made.texts_.size()), static_cast<Position>(text.size()), run});
        made.texts_ += text;
    }
    made.slots_.assign(made.filed_.size() + made.filed_.size() / 3 + 1, 0);
    for (std::size_t at = 0; at < made.filed_.size(); ++at) {
        // The texts are distinct: each takes the first empty slot from its own.
        std::size_t slot = made.slot_of(StringHash{}(made.text_of(made.filed_[at])));
        while (made.slots_[slot] != 0) slot = slot + 1 == made.slots_.size() ? 0 : slot + 1;
        made.slots_[slot] = static_cast<std::uint32_t>(at + 1);
    }
    return made;
}

template <class KeyOf>
FiledPositions::FiledPositions(std::size_t count, KeyOf&& key_of) {
    Builder builder;
    for (std::size_t position = 0; position < count; ++position) {
        if (const std::optional<std::string_view> key = key_of(position))
            builder.file(builder.list(*key), static_cast<Position>(position));
    }
    *this = std::move(builder).finish();
}

}  // namespace vantor
