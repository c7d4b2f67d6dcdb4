#pragma once

#include "player/engine/cells.hpp"

#include <span>

namespace vantor {

/// Adds up to 16 points of a processed block to the scope and pulls the correlation towards the
/// block's own. Needs at least one whole frame. Allocates nothing.
void update_scope(ScopeShared& scope, std::span<const float> samples, std::uint32_t channels);

}  // namespace vantor
