/*
 * Derives both folders from the home folder.
 */
#include "base/paths.hpp"

#include "base/unicode.hpp"

#include <cstdlib>

namespace vantor {

Path home_folder() {
    const char* home = std::getenv("HOME");
    // The null check comes first: `getenv` gives null for an unset variable.
    return home != nullptr && is_utf8(home) ? home : "";
}

Path support_folder() {
    return home_folder() / "Library/Application Support/vantor";
}

Path cache_folder() {
    return home_folder() / "Library/Caches/vantor";
}

}  // namespace vantor
