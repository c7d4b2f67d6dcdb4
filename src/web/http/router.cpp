/*
 * Turns patterns into segment lists and tries them against a raw path in the order they were
 * added. The first route whose segments fit decides the outcome, even when it lacks the method, so
 * a fixed segment must be added before a capture in the same position. Captures are decoded only
 * after the route is chosen.
 */
#include "web/http/router.hpp"

#include "base/text.hpp"
#include "base/unicode.hpp"
#include "base/url.hpp"

namespace vantor::web {

namespace {

// The pattern must start with "/", which is dropped: "/api/album/{id}" gives "api", "album",
// "{id}".
std::vector<std::string> pattern_segments(std::string_view pattern) {
    std::vector<std::string> segments;
    for (const auto piece : split(pattern.substr(1), '/')) segments.emplace_back(piece);
    return segments;
}

bool is_capture(std::string_view segment) {
    return segment.starts_with('{');
}
bool is_rest(std::string_view segment) {
    return segment.starts_with("{*");
}

/// The captures of `path` under `segments`, or none when it does not match.
std::optional<std::vector<std::string_view>> match_segments(const std::vector<std::string>& segments,
                                                            std::string_view path) {
    std::vector<std::string_view> captures;
    std::string_view rest = path.substr(1);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // Tested before `is_capture`, which is true for "{*" as well. The rest may be empty or
        // hold slashes: under "/static/{*path}", "/static/css/a.css" captures "css/a.css" and
        // "/static/" captures "", while "/static" does not match.
        if (is_rest(segments[i])) {
            captures.push_back(rest);
            return captures;
        }
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        const bool last = i + 1 == segments.size();
        // The last pattern segment must meet the end of the path and no earlier one may, which
        // turns away paths both longer and shorter than the pattern.
        if (last != (slash == std::string_view::npos)) return std::nullopt;
        if (is_capture(segments[i])) {
            if (segment.empty()) return std::nullopt;
            captures.push_back(segment);
        } else if (segment != segments[i]) {
            return std::nullopt;
        }
        rest = last ? std::string_view() : rest.substr(slash + 1);
    }
    return captures;
}

}  // namespace

std::optional<std::string> decode_capture(std::string_view raw) {
    std::string decoded = percent_decode(raw);
    if (!is_utf8(decoded)) return std::nullopt;
    return decoded;
}

void Router::add(bhttp::verb method, std::string pattern, Handler handler) {
    auto segments = pattern_segments(pattern);
    for (Route& route : routes_) {
        // Compared as text, capture names included: "/a/{id}" and "/a/{name}" become two routes,
        // and the second is never reached.
        if (route.segments == segments) {
            route.handlers.emplace_back(method, std::move(handler));
            return;
        }
    }
    routes_.push_back(Route{std::move(segments), {{method, std::move(handler)}}});
}

Router::Match Router::match(bhttp::verb method, std::string_view raw_path) const {
    Match result;
    if (!raw_path.starts_with('/')) return result;
    for (const Route& route : routes_) {
        const auto captures = match_segments(route.segments, raw_path);
        if (!captures) continue;
        const bhttp::verb wanted = method == bhttp::verb::head ? bhttp::verb::get : method;
        std::vector<std::string> methods;
        for (const auto& [verb, handler] : route.handlers) {
            methods.emplace_back(bhttp::to_string(verb));
            if (verb == bhttp::verb::get) methods.emplace_back("HEAD");
            // Points into `routes_`, so adding a route later may leave the match dangling.
            if (verb == wanted) result.handler = &handler;
        }
        result.allow = join(methods, ",");
        if (!result.handler) return result;
        for (const auto raw : *captures) {
            auto decoded = decode_capture(raw);
            if (!decoded) {
                // `handler` is already set and `captures` may be partly filled here, so the caller
                // must look at `bad_capture` before it calls the handler.
                result.bad_capture = true;
                return result;
            }
            result.captures.push_back(std::move(*decoded));
        }
        return result;
    }
    return result;
}

}  // namespace vantor::web
