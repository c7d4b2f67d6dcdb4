#pragma once

#include "web/http/message.hpp"

#include <functional>
#include <string>
#include <vector>

namespace vantor::web {

/// The decoded captures of a route, in pattern order.
using Captures = std::vector<std::string>;
using Handler = std::function<asio::awaitable<Response>(Request&, const Captures&)>;

/// Routes by the raw, still encoded path, split at "/" before anything is decoded: a "%2F" stays
/// inside its segment and "/a/../b" names a segment "..", so nothing a client writes makes a path
/// reach another route. Patterns: "/api/album/{id}" takes one segment, "/static/{*path}" the rest.
class Router {
  public:
    void add(bhttp::verb method, std::string pattern, Handler handler);

    struct Match {
        const Handler* handler = nullptr;
        Captures captures;
        /// The route's methods, for a 405; empty when no route has this path.
        std::string allow;
        /// A capture that does not decode to UTF-8: the request is refused with 400.
        bool bad_capture = false;
    };
    /// HEAD finds the GET handler.
    Match match(bhttp::verb method, std::string_view raw_path) const;

  private:
    struct Route {
        std::vector<std::string> segments;
        std::vector<std::pair<bhttp::verb, Handler>> handlers;
    };
    std::vector<Route> routes_;
};

/// The decoded text of a captured raw segment, or none when it is not UTF-8.
std::optional<std::string> decode_capture(std::string_view raw);

}  // namespace vantor::web
