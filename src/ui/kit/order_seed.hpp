#pragma once

#include "base/clock.hpp"
#include "library/query/shelf_order.hpp"

#include <cstdint>

namespace vantor::ui {

/// The seed stored with a picked order: 0, except for Shuffle, which takes the wall clock in
/// nanoseconds, so that each press deals anew (a clock before 1970 gives the fixed default seed).
std::uint64_t shelf_order_seed(ShelfOrder order, const Clock& clock);

}  // namespace vantor::ui
