#pragma once

#include "web/app_state.hpp"
#include "web/http/server.hpp"

namespace vantor::web {

/// Every route of the program behind its layers: the security headers on every answer, the session
/// gate, and the same-origin check for POST.
App build_router(std::shared_ptr<AppState> state);

/// Whether a POST may pass: from this page's own address, by Sec-Fetch-Site or else Origin and Host.
bool is_same_origin(const Request& request);

}  // namespace vantor::web
