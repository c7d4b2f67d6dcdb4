#include "base/text_room.hpp"

#include <atomic>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace vantor {

namespace {

constexpr std::size_t page_size = std::size_t{64} << 10;
// Longer texts are rare, and would leave the ends of pages empty.
constexpr std::size_t largest_text = 1024;
constexpr std::size_t text_alignment = 4;

thread_local TextRoom* current_room = nullptr;

constexpr std::size_t aligned(std::size_t size) {
    return (size + text_alignment - 1) & ~(text_alignment - 1);
}

}  // namespace

/// At the start of each page, which is aligned to its size, so that a text finds its page by its
/// address.
struct TextRoom::Page {
    /// The texts in the page that were not given back, and one more while a room fills it.
    std::atomic<std::size_t> holders{1};

    static Page* of(const unsigned char* taken) {
        return reinterpret_cast<Page*>(reinterpret_cast<std::uintptr_t>(taken) & ~(page_size - 1));
    }
    static void release(Page* page) {
        if (page->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            page->~Page();
            std::free(page);
        }
    }
};

namespace {
constexpr std::size_t page_head = aligned(sizeof(std::atomic<std::size_t>));
}

TextRoom::TextRoom() : outer_(std::exchange(current_room, this)) {}

TextRoom::~TextRoom() {
    current_room = outer_;
    if (page_ != nullptr) Page::release(page_);
}

unsigned char* TextRoom::take(std::size_t size) {
    TextRoom* room = current_room;
    if (room == nullptr || size > largest_text) return nullptr;
    size = aligned(size);
    if (room->page_ == nullptr || room->used_ + size > page_size) {
        void* memory = std::aligned_alloc(page_size, page_size);
        if (memory == nullptr) return nullptr;
        if (room->page_ != nullptr) Page::release(room->page_);
        room->page_ = new (memory) Page;
        room->used_ = page_head;
    }
    room->page_->holders.fetch_add(1, std::memory_order_relaxed);
    auto* taken = reinterpret_cast<unsigned char*>(room->page_) + room->used_;
    room->used_ += size;
    return taken;
}

void TextRoom::give_back(const unsigned char* taken, std::size_t size) {
    assert(taken != nullptr);
    Page* page = Page::of(taken);
    // Only this thread's rooms move their ends, and only the innermost can have given it last.
    if (TextRoom* room = current_room;
        room != nullptr && room->page_ == page &&
        taken + aligned(size) == reinterpret_cast<unsigned char*>(page) + room->used_) {
        room->used_ -= aligned(size);
    }
    Page::release(page);
}

}  // namespace vantor
