#pragma once

#include "base/clock.hpp"

#include <cstdint>

namespace vantor::ui {

/// The orders of a shelf's ORDER row, as stored.
enum class ShelfOrder : std::uint8_t { Name, Releases, Newest, Added, Shuffle };

/// The seed stored with a picked order: 0, except for Shuffle, which takes the wall clock in
/// nanoseconds, so that each press deals anew (a clock before 1970 gives the fixed default seed).
std::uint64_t shelf_order_seed(ShelfOrder order, const Clock& clock);

}  // namespace vantor::ui
