#pragma once

#include "decoding/module.hpp"

// The proof that a retagged copy is whole, inside the module.

namespace vantor {

/// `DecodingModule::check_copy`.
Result<void> check_copy(ByteSource& original, ByteSource& copy, const CopyAllowance& allowance);

}  // namespace vantor
