/*
 * Reads headers out of a parsed request and builds the common kinds of response. The request side
 * hands out views into the stored message, so they last only while that message is neither changed
 * nor destroyed. The response side keeps headers as an ordered list, and the builders go through
 * `set`, which leaves one value per name.
 */
#include "web/http/message.hpp"

#include "base/json.hpp"
#include "base/text.hpp"

namespace vantor::web {

bool is_header_text(std::string_view value) {
    for (const char c : value) {
        // Unsigned, so that bytes from 0x80 up compare the same on every platform: "é" in UTF-8
        // starts with 0xC3 and is refused. An empty value passes.
        const auto byte = static_cast<unsigned char>(c);
        if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return false;
    }
    return true;
}

std::optional<std::string_view> Request::header(std::string_view name) const {
    const auto found = http.find(name);
    if (found == http.end()) return std::nullopt;
    const std::string_view value = found->value();
    // An unreadable first value counts as absent, even when a later header of the same name would
    // pass. `headers` does no such check.
    if (!is_header_text(value)) return std::nullopt;
    return value;
}

std::vector<std::string_view> Request::headers(std::string_view name) const {
    std::vector<std::string_view> values;
    const auto [first, last] = http.equal_range(name);
    for (auto field = first; field != last; ++field) values.push_back(field->value());
    return values;
}

void Response::set(std::string_view name, std::string value) {
    for (auto& [key, existing] : headers) {
        if (equals_ignoring_ascii_case(key, name)) {
            existing = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::string(name), std::move(value));
}

// The pointer leads into `headers`; a later `set` that adds a name may move the list and leave it
// dangling.
const std::string* Response::find(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equals_ignoring_ascii_case(key, name)) return &value;
    }
    return nullptr;
}

Response empty_response(unsigned status) {
    return Response{.status = status};
}

Response redirect(std::string location) {
    // With 303 the browser fetches the new location with GET, also after a POST.
    Response response{.status = 303};
    response.set("location", std::move(location));
    return response;
}

Response json_response(std::string body, unsigned status) {
    Response response{.status = status, .body = std::move(body)};
    response.set("content-type", "application/json");
    return response;
}

Response json_response(std::shared_ptr<const std::string> body) {
    Response response{.status = 200, .shared_body = std::move(body)};
    response.set("content-type", "application/json");
    return response;
}

Response error_response(unsigned status, std::string_view message) {
    json::Writer writer;
    writer.begin_object();
    writer.key("error");
    writer.string(message);
    writer.end_object();
    return json_response(std::move(writer).text(), status);
}

Response text_response(unsigned status, std::string body) {
    Response response{.status = status, .body = std::move(body)};
    response.set("content-type", "text/plain; charset=utf-8");
    return response;
}

}  // namespace vantor::web
