#pragma once

#include "web/http/message.hpp"

namespace vantor::web {

/// The headers that every answer carries, the server's own refusals of unreadable requests too:
/// no sniffing, no framing, no referrer to other sites, and a policy that allows only our own files.
void add_security_headers(Response& response);

}  // namespace vantor::web
