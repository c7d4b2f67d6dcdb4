#pragma once

#include "library/query/shelf_entry.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What a shelves page draws, top to bottom: its entries that pass the filter field, in the chosen order.

namespace vantor {

/// Kept per shelf kind as this small integer.
enum class ShelfOrder : std::uint8_t { Name, Releases, Newest, Added, Shuffle };

/// The caption of the choice in the "ORDER" row.
std::string_view shelf_order_label(ShelfOrder order);

/// Positions into `entries`, each at most once. Depends on these inputs alone, so a page may keep the
/// result until one changes; `seed` matters only to Shuffle, and 0 stands for 0x9e3779b97f4a7c15.
std::vector<std::size_t> shelf_rows(std::span<const ShelfEntry> entries, std::string_view filter,
                                    ShelfOrder order, std::uint64_t seed);

/// The folded words of a filter text.
std::vector<std::string> shelf_filter_words(std::string_view filter);

/// The first position at or after `start` whose entry's folded name contains every word.
std::optional<std::size_t> next_shelf_matching_filter(std::span<const ShelfEntry> entries,
                                                      std::span<const std::string> words, std::size_t start);

}  // namespace vantor
