#pragma once

#include "base/cancel.hpp"
#include "decoding/decoder.hpp"
#include "player/engine/commands.hpp"
#include "player/source/stream_file.hpp"
#include "server/http/client.hpp"

#include <chrono>
#include <functional>

namespace vantor {

/// What opening sources needs from the engine. Shared by the worker and its prefetch threads.
struct SourceServices {
    /// For stream requests: 10 s to connect, 20 s without a byte, no bound on the whole download.
    http::Client client{http::Settings{.connect_timeout = std::chrono::seconds(10),
                                       .total_timeout = std::nullopt,
                                       .stall_timeout = std::chrono::seconds(20)}};
    /// Engine events, from any thread.
    std::function<void(EngineEvent)> send_event;
    /// How long the decoder waits for a download that sends nothing before it gives up.
    std::chrono::milliseconds stall_timeout = std::chrono::seconds(5);
    /// The decoding module, which the first source of a process opens.
    Path decoding_module = installed_decoding_module();
};

/// Why a source did not open: the words for the user, and what they come from.
struct SourceFailure {
    // From a text alone, as most failures are.
    SourceFailure(std::string text,
                  FailureKind kind = FailureKind::Other)  // NOLINT(google-explicit-constructor)
        : text(std::move(text)), kind(kind) {}

    std::string text;
    FailureKind kind;
};

/// The local path of a "file://" URL with no host or "localhost", percent-escapes decoded.
std::optional<Path> local_path_of(std::string_view url);

/// Opens a source for decoding: a local file at once, a server stream while it downloads into a
/// temporary file. Sends cached peaks first, and starts the waveform worker once the whole file is
/// on disk. `cancel` stops the download; it is set here when the decoder can't be opened.
/// Texts never hold the URL.
Result<std::unique_ptr<OpenedDecoder>, SourceFailure> open_track_source(const SourceServices& services,
                                                                        const PlaySource& source,
                                                                        CancelFlag cancel);

}  // namespace vantor
