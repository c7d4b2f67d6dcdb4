// Any bytes from the network: the request parser with the server's limits, then everything that
// reads a request before a handler does (the router, the session cookie, the origin check, the query
// and its numbers, the sign-in form), and the error sniffing of a relayed stream.

#include "base/unicode.hpp"
#include "base/url.hpp"
#include "web/api/query.hpp"
#include "web/auth/sign_in.hpp"
#include "web/http/router.hpp"
#include "web/media/media.hpp"
#include "web/routes.hpp"

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstdlib>

namespace {

using namespace vantor;
using namespace vantor::web;

const Router& router() {
    static const Router made = [] {
        Router routes;
        const Handler none = [](Request&, const Captures&) -> asio::awaitable<Response> {
            co_return Response{};
        };
        for (const char* pattern : {"/login", "/", "/static/{*path}", "/api/browse", "/api/facets/{kind}",
                                    "/api/album/{id}", "/stream/{id}", "/art/{id}"}) {
            routes.add(bhttp::verb::get, pattern, none);
        }
        routes.add(bhttp::verb::post, "/login", none);
        return routes;
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)subsonic_error_code(bytes);

    bhttp::request_parser<bhttp::string_body> parser;
    parser.header_limit(64 * 1024);
    parser.body_limit(2 * 1024 * 1024);
    parser.eager(true);
    boost::system::error_code error;
    parser.put(asio::buffer(bytes.data(), bytes.size()), error);
    if (error || !parser.is_header_done()) return 0;

    Request request;
    request.http = parser.release();
    const std::string_view target = request.http.target();
    request.path = std::string(target.substr(0, target.find('?')));
    if (const auto question = target.find('?'); question != std::string_view::npos) {
        request.query = std::string(target.substr(question + 1));
    }
    const auto match = router().match(request.http.method(), request.path);
    for (const auto& capture : match.captures) {
        if (!is_utf8(capture)) std::abort();
    }
    // A route never matches where the raw path holds a slash that its pattern does not.
    if (match.handler && request.path.starts_with("/api/album/") &&
        request.path.find('/', 11) != std::string::npos) {
        std::abort();
    }
    (void)session_cookies(request);
    (void)is_same_origin(request);
    const FormPairs pairs = query_pairs(request.query);
    for (const auto& [name, value] : pairs) {
        if (!is_utf8(name) || !is_utf8(value)) std::abort();
    }
    const auto number = query_number(pairs, "offset");
    if (const auto* read = std::get_if<0>(&number); read && *read) {
        if (!parse_unsigned(*first_value(pairs, "offset"))) std::abort();
    }
    (void)form_decode_pairs(request.http.body());
    return 0;
}
