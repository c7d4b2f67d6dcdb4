/*
 * Reads the envelope around a Subsonic reply and turns its status into a result. `read_envelope`
 * walks the body, keeps status and error, and hands the payload to the caller's reader; the two
 * checks further down want no payload and judge the envelope alone. `envelope_error` sorts a
 * refusal by its code first and its message second.
 */
#include "server/subsonic_reply.hpp"

#include <array>

namespace vantor {

Result<Envelope> read_envelope(std::string_view body, std::string_view payload_key,
                               FunctionRef<void(json::Value)> read_payload, bool with_error) {
    Envelope envelope;
    constexpr std::array<json::FieldRules, 1> outer = {
        {{.key = "subsonic-response", .required = true, .needed_in_array = true}}};
    // The position of a rule is the `field` number in the switch below, so the two must change
    // together: 0 is the status, 1 the error, 2 the payload.
    const std::array<json::FieldRules, 3> inner = {{
        {.key = "status", .required = true, .needed_in_array = true},
        {.key = with_error ? std::string_view("error") : std::string_view()},
        {.key = payload_key},
    }};
    const auto read = [&](json::Value root) {
        json::read_fields(root, "Body", outer, false, [&](std::size_t, json::Value response) {
            json::read_fields(response, "Resp", inner, false, [&](std::size_t field, json::Value value) {
                switch (field) {
                    case 0: json::read(value, envelope.status); break;
                    case 1:
                        if (with_error) json::read(value, envelope.error);
                        break;
                    default:
                        // A null payload never reaches the caller's reader, so it leaves the same
                        // result as a missing one.
                        if (!value.take_null()) read_payload(value);
                }
            });
        });
    };
    if (auto outcome = json::read_document(body, read); !outcome)
        return fail_with(std::move(outcome.error()));
    return envelope;
}

ServerError envelope_error(std::string_view status, const std::optional<ApiErr>& error) {
    if (!error) return ServerError::unexpected(fmt::format("status {}", status));
    const auto code = error->code;
    if (code && *code >= 40 && *code <= 44) return ServerError::sign_in_rejected();
    if (code && *code == 50) return ServerError::not_allowed();
    // Before 0.61 an edit of another user's playlist fails deep inside the server, which reports it
    // as an internal error (code 0) carrying the refusal's own text.
    if (code && *code == 0 &&
        (error->message.find("permission denied") != std::string::npos ||
         error->message.find("not authorized") != std::string::npos)) {
        return ServerError::not_allowed();
    }
    // Code 0 with any other message ends here and keeps the server's words; with an empty message
    // only the status is left, as in "status failed".
    if (!error->message.empty()) return ServerError::unexpected(error->message);
    return ServerError::unexpected(fmt::format("status {}", status));
}

ServerResult<void> check_status_response(std::string_view body) {
    const auto envelope = read_envelope(body, {}, [](json::Value) {});
    if (!envelope) return fail_with(ServerError::unexpected(envelope.error()));
    if (envelope->status != "ok") return fail_with(envelope_error(envelope->status, envelope->error));
    return {};
}

std::string media_reply_failure(std::string_view body) {
    const auto envelope = read_envelope(body, {}, [](json::Value) {});
    // An unreadable body and an "ok" envelope get the same words, as neither gives a reason for
    // the missing audio.
    if (!envelope || envelope->status == "ok") return "the server sent no audio";
    const auto& error = envelope->error;
    // An error without a code compares unequal to 70 and goes on to the checks of its message.
    if (error && error->code == 70) return "the server no longer has this track";
    // A scan that found the file gone keeps its record, marked missing; opening it fails with the
    // system's own words.
    if (error && error->message.find("no such file or directory") != std::string::npos) {
        return "the track's file is missing on the server";
    }
    return envelope_error(envelope->status, error).text();
}

}  // namespace vantor
