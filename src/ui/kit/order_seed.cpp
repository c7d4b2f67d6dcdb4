/*
 * Turns a picked order into its seed, reading the clock only when the order is Shuffle.
 */
#include "ui/kit/order_seed.hpp"

namespace vantor::ui {

std::uint64_t shelf_order_seed(ShelfOrder order, const Clock& clock) {
    if (order != ShelfOrder::Shuffle) return 0;
    const std::int64_t ns = clock.unix_ns();
    return ns < 0 ? 0x9e3779b97f4a7c15 : static_cast<std::uint64_t>(ns);
}

}  // namespace vantor::ui
