/*
 * Sets the fixed security headers on a response, replacing any value a handler gave under those
 * names.
 */
#include "web/http/security_headers.hpp"

namespace vantor::web {

namespace {

// Kinds of content not listed fall back to 'none'; a page that needs fonts, for example, needs a
// directive here.
constexpr std::string_view content_security_policy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; media-src 'self'; "
    "connect-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'";

}  // namespace

void add_security_headers(Response& response) {
    response.set("x-content-type-options", "nosniff");
    response.set("x-frame-options", "DENY");
    response.set("referrer-policy", "same-origin");
    response.set("content-security-policy", std::string(content_security_policy));
}

}  // namespace vantor::web
