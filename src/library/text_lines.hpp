#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

/// Texts kept one per line in one buffer: a text costs its bytes and one offset, and a word is
/// sought through all of them in one pass. `line` gives back any text; the searches across lines
/// need texts without a line break, as no folded text holds one, and a word without one. The
/// offsets take four bytes each, so the texts of one list stay under 4 GiB.
class TextLines {
  public:
    void reserve(std::size_t lines, std::size_t bytes);
    void add(std::string_view text);
    /// Gives back what `reserve` or growth left unused.
    void shrink_to_fit();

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
    std::vector<std::uint32_t> starts_;
};

}  // namespace vantor
