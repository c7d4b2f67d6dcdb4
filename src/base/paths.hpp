#pragma once

#include "base/files.hpp"

namespace vantor {

/// `$HOME`, read at each call. Empty when unset or not UTF-8, which leaves the paths below relative.
Path home_folder();

/// Settings and state: what the user would miss.
Path support_folder();

/// What can be fetched or computed again.
Path cache_folder();

}  // namespace vantor
