#pragma once

#include "base/json.hpp"
#include "server/server_error.hpp"

#include <optional>
#include <string>

// The envelope of every Subsonic reply: {"subsonic-response": {"status": …, "error": …, <payload>}}.
// The whole reply is read before its status is looked at, so a malformed payload fails the call even
// when the server reports a failure.

namespace vantor {

template <class T>
using ServerResult = Result<T, ServerError>;

/// The "error" object of a failed reply.
struct ApiErr {
    std::optional<std::uint32_t> code;
    std::string message;

    friend bool operator==(const ApiErr&, const ApiErr&) = default;
};

constexpr auto json_fields(json::Tag<ApiErr>) {
    return json::fields("ApiErr", json::defaulted("code", &ApiErr::code),
                        json::defaulted("message", &ApiErr::message));
}

struct Envelope {
    std::string status;
    std::optional<ApiErr> error;
};

/// Reads a reply whose payload, under `payload_key`, goes to `read_payload` when it is there and not
/// null. `with_error` false skips an "error" object like any unknown key. Fails with the reader's message.
[[nodiscard]] Result<Envelope> read_envelope(std::string_view body, std::string_view payload_key,
                                             FunctionRef<void(json::Value)> read_payload,
                                             bool with_error = true);

/// The error for a reply whose status is not "ok".
ServerError envelope_error(std::string_view status, const std::optional<ApiErr>& error);

/// Success, or the error of a reply to a call without payload.
[[nodiscard]] ServerResult<void> check_status_response(std::string_view body);

/// What a media call (a stream, a download) answered with a reply of the interface in place of the
/// media, as the server sends its failures at status 200, says went wrong, in words for the user:
/// a track the server no longer holds, or whose file a scan found gone, is named so.
std::string media_reply_failure(std::string_view body);

/// The payload of a reply with status "ok", none when it had none; the error of any other reply.
template <class Payload, class Read>
[[nodiscard]] ServerResult<std::optional<Payload>> read_payload_reply(std::string_view body,
                                                                      std::string_view payload_key, Read read,
                                                                      bool with_error = true) {
    std::optional<Payload> payload;
    const auto envelope = read_envelope(
        body, payload_key, [&](json::Value value) { read(value, payload.emplace()); }, with_error);
    if (!envelope) return fail_with(ServerError::unexpected(envelope.error()));
    if (envelope->status != "ok") return fail_with(envelope_error(envelope->status, envelope->error));
    return payload;
}

/// `read_payload_reply` with the payload's own codec.
template <class Payload>
[[nodiscard]] ServerResult<std::optional<Payload>> read_payload_reply(std::string_view body,
                                                                      std::string_view payload_key) {
    return read_payload_reply<Payload>(body, payload_key,
                                       [](json::Value value, Payload& out) { json::read(value, out); });
}

}  // namespace vantor
