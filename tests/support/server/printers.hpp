#pragma once

#include "server/server_error.hpp"

#include <ostream>

namespace vantor {

/// So that a failed expectation shows the error's text.
inline void PrintTo(const ServerError& error, std::ostream* out) {
    *out << error.text();
}

}  // namespace vantor
