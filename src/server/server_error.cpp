/*
 * Turns a failure into the sentence a user reads, choosing by kind whether `detail` or `status`
 * goes into it; `told` falls back on `text` for all but a described transfer failure.
 */
#include "server/server_error.hpp"

#include "server/server_version.hpp"

#include <fmt/core.h>

namespace vantor {

std::string ServerError::text() const {
    switch (kind) {
        case Network: return fmt::format("network error: {}", detail);
        case Http: return fmt::format("server returned HTTP {}", status);
        case SignInRejected: return "sign-in rejected";
        case NotAllowed: return "this account isn't allowed to do that";
        case Unsupported:
            // `check_supported` passes an empty version when the reply named none, so there is no
            // release to print.
            if (detail.empty())
                return fmt::format("This server doesn't say which Navidrome it is: vantor needs {} or newer",
                                   oldest_supported_server);
            return fmt::format("Navidrome {} is too old: vantor needs {} or newer", detail,
                               oldest_supported_server);
        case Unexpected: return fmt::format("unexpected response: {}", detail);
    }
    return {};
}

std::string ServerError::told() const {
    return kind == Network && !detail.empty() ? detail : text();
}

}  // namespace vantor
