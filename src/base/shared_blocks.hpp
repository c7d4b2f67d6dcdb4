#pragma once

#include "base/copy_on_write.hpp"

#include <algorithm>
#include <cassert>
#include <compare>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vantor {

/// A list of records, read as one but held in blocks that the lists made from it share: a list with
/// one record changed copies that record's block alone, and a copy of a list copies no record. What
/// a list holds never changes once others may read it, so lists that share blocks may be read from
/// any thread; `edit` only on the one thread that owns the list being changed.
template <class T>
class SharedBlocks {
  public:
    static constexpr std::size_t block_shift = 10;
    static constexpr std::size_t block_size = std::size_t{1} << block_shift;

    class iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        iterator() = default;
        iterator(const SharedBlocks* list, std::size_t at)
            : list_(list), at_(at), block_(list->block_of(at)) {}

        // The block at hand is kept, so that a walk through the list reads as one through a vector.
        reference operator*() const { return block_[at_ & (block_size - 1)]; }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return (*list_)[at_ + n]; }
        iterator& operator++() {
            if ((++at_ & (block_size - 1)) == 0) block_ = list_->block_of(at_);
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        iterator& operator--() { return *this -= 1; }
        iterator operator--(int) {
            iterator before = *this;
            --*this;
            return before;
        }
        iterator& operator+=(difference_type n) {
            at_ += n;
            block_ = list_->block_of(at_);
            return *this;
        }
        iterator& operator-=(difference_type n) { return *this += -n; }
        friend iterator operator+(iterator it, difference_type n) { return it += n; }
        friend iterator operator+(difference_type n, iterator it) { return it += n; }
        friend iterator operator-(iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const iterator& a, const iterator& b) {
            return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }
        friend auto operator<=>(const iterator& a, const iterator& b) { return a.at_ <=> b.at_; }

      private:
        const SharedBlocks* list_ = nullptr;
        std::size_t at_ = 0;
        const T* block_ = nullptr;
    };
    using const_iterator = iterator;
    using value_type = T;
    using size_type = std::size_t;

    SharedBlocks() = default;
    SharedBlocks(std::vector<T> records) : size_(records.size()) {
        // The list read stays where it lies, as the first owner of every block.
        auto whole = std::make_shared<std::vector<T>>(std::move(records));
        const std::size_t count = (size_ + block_size - 1) >> block_shift;
        blocks_.reserve(count);
        owners_.assign(count, whole);
        for (std::size_t block = 0; block < count; ++block) {
            blocks_.push_back(whole->data() + (block << block_shift));
        }
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](std::size_t position) const {
        assert(position < size_);
        return blocks_[position >> block_shift][position & (block_size - 1)];
    }
    const T& at(std::size_t position) const {
        if (position >= size_) throw std::out_of_range("no record at that position");
        return (*this)[position];
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size_ - 1]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size_}; }

    /// The same list but for the record at `position`, which `change(T&)` alters in a copy.
    template <class Change>
    SharedBlocks with_changed(std::size_t position, Change&& change) const {
        SharedBlocks changed = *this;
        change(changed.edit(position));
        return changed;
    }

    /// The record at `position` to change in place, its block copied first while another list
    /// shares it.
    T& edit(std::size_t position) {
        assert(position < size_);
        const std::size_t block = position >> block_shift;
        if (shared(block)) {
            auto copy = std::make_shared<std::vector<T>>(blocks_[block], blocks_[block] + count_in(block));
            blocks_[block] = copy->data();
            owners_[block] = std::move(copy);
        } else {
            order_after_released_reads();
        }
        // Every block lies in a list that was made to be changed, never in a constant one.
        return const_cast<T&>(blocks_[block][position & (block_size - 1)]);
    }

    /// The position of a record that this list holds, found by its address.
    std::size_t position_of(const T* record) const {
        const std::less<const T*> before;
        for (std::size_t block = 0; block < blocks_.size(); ++block) {
            const T* start = blocks_[block];
            if (!before(record, start) && before(record, start + count_in(block))) {
                return (block << block_shift) + static_cast<std::size_t>(record - start);
            }
        }
        assert(false && "a record of the list");
        return size_;
    }

    /// A list of its own, copied record by record.
    std::vector<T> to_vector() const { return {begin(), end()}; }
    operator std::vector<T>() const { return to_vector(); }

    friend bool operator==(const SharedBlocks& a, const SharedBlocks& b) {
        if (a.size_ != b.size_) return false;
        for (std::size_t block = 0; block < a.blocks_.size(); ++block) {
            const T* start = a.blocks_[block];
            if (start != b.blocks_[block] &&
                !std::equal(start, start + a.count_in(block), b.blocks_[block])) {
                return false;
            }
        }
        return true;
    }
    friend bool operator==(const SharedBlocks& a, const std::vector<T>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

  private:
    /// The first record of the block that holds `position`, or null past the end.
    const T* block_of(std::size_t position) const {
        return position < size_ ? blocks_[position >> block_shift] : nullptr;
    }
    std::size_t count_in(std::size_t block) const {
        return std::min(block_size, size_ - (block << block_shift));
    }
    /// Whether a list other than this one holds the block: the list read first is the owner of
    /// each of its blocks that no change has copied yet, so this list's own hold on it may be many.
    bool shared(std::size_t block) const {
        const auto& owner = owners_[block];
        const auto held = std::count(owners_.begin(), owners_.end(), owner);
        return owner.use_count() != held;
    }

    /// The first record of each block, and what keeps that block alive.
    std::vector<const T*> blocks_;
    std::vector<std::shared_ptr<std::vector<T>>> owners_;
    std::size_t size_ = 0;
};

}  // namespace vantor
