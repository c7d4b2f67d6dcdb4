/*
 * Packs up to three optional texts into one heap block: a header of three 32-bit lengths, then the
 * bytes of the present texts in index order. Reading walks the header to find a text, and each
 * `set` replaces the whole block, so a view from `get` lasts only until then.
 */
#include "base/rare_text.hpp"

#include <array>
#include <cstring>

namespace vantor {
namespace {

std::uint32_t length_at(const char* block, std::size_t which) {
    std::uint32_t length = 0;
    std::memcpy(&length, block + which * sizeof length, sizeof length);
    return length;
}

}  // namespace

RareView RareTexts::get(std::size_t which) const {
    if (!block_) return {};
    std::size_t offset = count * sizeof(std::uint32_t);
    // With lengths 4, absent and 2, the last text starts at 12 + 4 = 16.
    for (std::size_t before = 0; before < which; ++before) {
        if (const std::uint32_t length = length_at(block_.get(), before); length != absent) offset += length;
    }
    const std::uint32_t length = length_at(block_.get(), which);
    if (length == absent) return {};
    return RareView(std::string_view(block_.get() + offset, length));
}

void RareTexts::set(std::size_t which, std::optional<std::string_view> text) {
    std::array<std::optional<std::string_view>, count> texts;
    std::size_t bytes = count * sizeof(std::uint32_t);
    bool any = false;
    for (std::size_t each = 0; each < count; ++each) {
        const RareView held = get(each);
        // The texts kept are views into the old block, not copies.
        texts[each] = each == which ? text : held ? std::optional<std::string_view>(*held) : std::nullopt;
        if (texts[each]) bytes += texts[each]->size(), any = true;
    }
    // No block at all stands for all absent, which `empty` relies on.
    if (!any) {
        block_.reset();
        return;
    }
    // The texts are read from the old block while the new one is filled.
    auto block = std::make_unique_for_overwrite<char[]>(bytes);
    std::size_t offset = count * sizeof(std::uint32_t);
    for (std::size_t each = 0; each < count; ++each) {
        const std::uint32_t length = texts[each] ? static_cast<std::uint32_t>(texts[each]->size()) : absent;
        std::memcpy(block.get() + each * sizeof length, &length, sizeof length);
        // An empty text is recorded by its length 0 alone; its data pointer may be null, which
        // `memcpy` does not allow.
        if (texts[each] && !texts[each]->empty()) {
            std::memcpy(block.get() + offset, texts[each]->data(), texts[each]->size());
            offset += texts[each]->size();
        }
    }
    block_ = std::move(block);
}

// Reads the header unchecked, so a block must exist; `copy` tests for that first.
std::size_t RareTexts::size() const {
    std::size_t bytes = count * sizeof(std::uint32_t);
    for (std::size_t which = 0; which < count; ++which) {
        if (const std::uint32_t length = length_at(block_.get(), which); length != absent) bytes += length;
    }
    return bytes;
}

std::unique_ptr<char[]> RareTexts::copy() const {
    if (!block_) return nullptr;
    const std::size_t bytes = size();
    auto block = std::make_unique_for_overwrite<char[]>(bytes);
    std::memcpy(block.get(), block_.get(), bytes);
    return block;
}

}  // namespace vantor
