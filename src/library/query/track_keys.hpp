#pragma once

#include "library/track_index.hpp"

#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

constexpr AlbumIndex no_album = std::numeric_limits<AlbumIndex>::max();

/// Texts kept one per line in one buffer, so that a word is sought through all of them in one pass.
/// A text must not hold a line break, and neither may a word sought: no folded text does.
class TextLines {
  public:
    void reserve(std::size_t lines, std::size_t bytes);
    void add(std::string_view text);

    std::size_t size() const { return starts_.size(); }
    std::string_view line(std::size_t index) const {
        const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
        return std::string_view(text_).substr(starts_[index], end - starts_[index] - 1);
    }

    /// The first line at or after `from` that holds `word`, or `size()`.
    std::size_t next_holding(std::string_view word, std::size_t from) const;

    /// Calls `found(line, offset)` for every place of `word`, in order, the offset within its line.
    template <class Found>
    void each_place(std::string_view word, Found&& found) const {
        for (std::size_t at = 0; at < text_.size();) {
            const std::size_t place = find(word, at);
            if (place == std::string::npos) return;
            const std::size_t index = line_of(place);
            found(index, place - starts_[index]);
            at = place + 1;
        }
    }

  private:
    std::size_t find(std::string_view word, std::size_t from) const;
    std::size_t line_of(std::size_t offset) const;

    std::string text_;
    std::vector<std::size_t> starts_;
};

/// What the queries read of every track, made once for a library and a track index: each track's
/// album, the fold keys of all tracks (`TrackFolds::text`) as lines of one text, and the folded names
/// of the listed artists that a track's credit does not write as they are. Build it again when the
/// library or the index changes.
class TrackKeys {
  public:
    TrackKeys(const Library& library, const TrackIndex& index);

    /// The album of each track, as `Library::album_by_id` finds it (the last album of a repeated
    /// id), or `no_album`.
    std::span<const AlbumIndex> albums() const { return albums_; }
    /// A line per track.
    const TextLines& texts() const { return texts_; }
    /// A line per track, the names joined by tabs; most are empty.
    const TextLines& other_artists() const { return other_artists_; }

  private:
    std::vector<AlbumIndex> albums_;
    TextLines texts_;
    TextLines other_artists_;
};

}  // namespace vantor
