#pragma once

#include "library/library.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

/// Every album's labels as the numbers of their keys in the library's label index, in one small
/// table made from that index. A pass over the albums in library order reads it in place of folding
/// each label and looking its key up by text, which in a large library leaves the processor's
/// cache at every album.
class AlbumLabels {
  public:
    /// One key that an album's labels fold to.
    struct Filed {
        /// The key's number: its place in `keys()`.
        std::uint32_t key = 0;
        /// How many of the album's label texts fold to it; 0 when none does any longer.
        std::uint32_t texts = 0;
        /// The first of them.
        const std::string* first = nullptr;
    };

    explicit AlbumLabels(const Library& library);

    /// The label index's keys, by number.
    std::span<const std::string_view> keys() const { return keys_; }
    /// The keys of one album's labels.
    std::span<const Filed> of(AlbumIndex album) const {
        return std::span(filed_).subspan(starts_[album], starts_[album + 1] - starts_[album]);
    }

  private:
    std::vector<std::string_view> keys_;
    /// Each album's keys, from its start to the next album's.
    std::vector<std::uint32_t> starts_;
    std::vector<Filed> filed_;
};

/// `Library::label_groups` over a table made already.
std::vector<LabelGroup> label_groups(const Library& library, const AlbumLabels& labels);

}  // namespace vantor
