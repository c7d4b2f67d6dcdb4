#pragma once

#include "base/function_ref.hpp"
#include "player/source/stream_file.hpp"
#include "server/http/client.hpp"

#include <functional>

// Copying an answer's body into a progressive file on a "vantor-dl" thread, while the thread that
// started it follows the file through its `StreamReader`. Playback streams and kept copies both
// download this way.

namespace vantor {

/// The status line and headers of a download's answer.
struct DownloadHead {
    std::uint16_t status = 0;
    http::Headers headers;

    bool succeeded() const { return status >= 200 && status <= 299; }
};

/// Why a download gave no head.
struct NoHead {
    enum Kind {
        /// The thread could not be started.
        Spawn,
        /// The request failed before its answer's head; `text` is the client's, without the URL.
        Request,
    };
    Kind kind = Request;
    std::string text;
    /// Nothing answered at the server's address.
    bool server_unreached = false;
};

/// The plain download loop: `on_head` hears the answer's head, then the body of a 2xx answer is
/// appended to `writer` as it arrives (another status ends the transfer unread). The writer records the
/// outcome for its readers: finished, "cancelled", "stream stalled" when the client ended the transfer
/// for silence, "stream read error: {}", or the system's text of a failed write. Gives whether a
/// whole body arrived, or the transfer's failure.
Result<bool, http::Failure> download_body(const http::Client& client, const http::Request& request,
                                          StreamWriter& writer,
                                          FunctionRef<void(const DownloadHead&)> on_head);

/// As `download_body`, with a failed write recorded as "<write_context>: <system text>".
Result<bool, http::Failure> download_body(const http::Client& client, const http::Request& request,
                                          StreamWriter& writer,
                                          FunctionRef<void(const DownloadHead&)> on_head,
                                          std::string_view write_context);

/// What a download thread runs: a loop like `download_body` that hands the head on through its
/// second argument.
using DownloadLoop =
    std::function<Result<bool, http::Failure>(StreamWriter&, FunctionRef<void(const DownloadHead&)>)>;

/// Runs `loop` on a new detached "vantor-dl" thread, which owns `writer` and releases it when the loop
/// ends, and blocks until the loop has heard the head of its answer or ended without one.
[[nodiscard]] Result<DownloadHead, NoHead> start_download(StreamWriter writer, DownloadLoop loop);

/// As above, with `meanwhile` run on the calling thread while the request is on its way.
[[nodiscard]] Result<DownloadHead, NoHead> start_download(StreamWriter writer, DownloadLoop loop,
                                                          FunctionRef<void()> meanwhile);

}  // namespace vantor
