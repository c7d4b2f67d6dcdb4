#include "server/server_error.hpp"

#include <fmt/core.h>

namespace vantor {

std::string ServerError::text() const {
    switch (kind) {
        case Network: return fmt::format("network error: {}", detail);
        case Http: return fmt::format("server returned HTTP {}", status);
        case SignInRejected: return "sign-in rejected";
        case Unexpected: return fmt::format("unexpected response: {}", detail);
    }
    return {};
}

}  // namespace vantor
