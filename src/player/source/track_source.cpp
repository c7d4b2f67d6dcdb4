/*
 * Turns a PlaySource into an OpenedDecoder, from a local file or from a server stream that is
 * still arriving. open_track_source sends cached peaks, then either opens the file directly or
 * calls open_stream, which lets a download thread fill a temporary file and gives its reading end
 * to the decoder once a good head has come. A missing waveform is started by the calling thread
 * for a local file, and by the download thread after a complete copy for a stream.
 */
#include "player/source/track_source.hpp"

#include "base/text.hpp"
#include "base/url.hpp"
#include "player/source/download.hpp"
#include "player/source/stream_file.hpp"
#include "player/waveform/peaks.hpp"
#include "server/subsonic_reply.hpp"

namespace vantor {
namespace {

/// As much of an error reply as is read: a few hundred bytes are all a server sends.
constexpr std::size_t reply_limit = 65'536;

std::optional<double> stated_secs(const PlaySource& source) {
    if (!source.duration_secs) return std::nullopt;
    return static_cast<double>(*source.duration_secs);
}

std::function<void(std::string, PeaksRecord)> peaks_sender(const SourceServices& services) {
    // Copies just the sender, so a waveform thread doesn't depend on how long `services` lives.
    return [send = services.send_event](std::string track_id, PeaksRecord peaks) {
        send(event::Peaks{std::move(track_id), std::move(peaks)});
    };
}

/// The body of "vantor-dl" for playback: copies the answer into the file, then hands the whole file
/// to the waveform.
Result<bool, http::Failure> download_stream(const SourceServices& services, const PlaySource& source,
                                            const CancelFlag& cancel, StreamWriter& writer,
                                            FunctionRef<void(const DownloadHead&)> on_head) {
    const http::Request request{.url = source.url, .cancel = cancel};
    auto copied = download_body(services.client, request, writer, on_head, "write temp stream");
    // The outer test excludes a failed transfer, the inner one an answer outside 2xx, so neither
    // is read as a whole track.
    if (copied && *copied && !has_current_peaks_file(source.track_id)) {
        // The last argument shares ownership of the temporary file, which keeps it on disk for the
        // worker even when playback has let go of it.
        start_waveform_worker(writer.path()->path(), source.track_id, source.suffix, peaks_sender(services),
                              writer.path());
    }
    return copied;
}

Result<std::unique_ptr<OpenedDecoder>, SourceFailure> open_stream(const SourceServices& services,
                                                                  const PlaySource& source,
                                                                  CancelFlag cancel) {
    auto file = create_stream_file(stream_cache_dir() / stream_file_name(source.track_id), std::nullopt,
                                   services.stall_timeout);
    if (!file) return fail("temp stream file: {}", file.error());
    // The loop holds copies of its three captures because it goes on downloading after this
    // function has returned.
    const auto head = start_download(
        std::move(file->writer),
        [services, source, cancel](StreamWriter& writer, FunctionRef<void(const DownloadHead&)> on_head) {
            return download_stream(services, source, cancel, writer, on_head);
        },
        // The first stream of a process opens the decoding module while the server answers; a
        // failure to open it shows once the decoder asks for it again.
        [&] { static_cast<void>(open_decoding_module(services.decoding_module)); });
    if (!head) {
        const NoHead& none = head.error();
        if (none.kind == NoHead::Spawn) return fail_with(SourceFailure(none.text));
        return fail_with(
            SourceFailure(fmt::format("stream request failed: {}", none.text),
                          none.server_unreached ? FailureKind::ServerUnreached : FailureKind::Other));
    }
    // The download ends itself on such a status, so the flag needn't be set.
    if (!head->succeeded()) return fail("stream returned HTTP {}", head->status);
    // The server answers a track it can't send with a reply of its interface, at status 200.
    if (const auto type = head->headers.find("Content-Type"); type && contains(ascii_lower(*type), "json")) {
        std::string body;
        char buffer[8'192];
        // The limit is tested before each read, so the body can pass it by part of a buffer:
        // 65,535 bytes plus 8,192 make 73,727 at most.
        while (body.size() < reply_limit) {
            const auto count = file->reader.read(buffer);
            // A read error ends the loop too, and whatever arrived before it is still interpreted.
            if (!count || *count == 0) break;
            body.append(buffer, *count);
        }
        // abandon makes the writer's next chunk fail; the flag stops the request itself.
        file->reader.abandon();
        cancel.cancel();
        return fail_with(SourceFailure(media_reply_failure(body)));
    }
    auto decoder = OpenedDecoder::open(std::make_unique<StreamReader>(std::move(file->reader)), source.suffix,
                                       stated_secs(source), services.decoding_module);
    // Dropping the reader doesn't stop the writer, so without this the download would run on for
    // nobody.
    if (!decoder) cancel.cancel();
    return decoder;
}

}  // namespace

std::optional<Path> local_path_of(std::string_view url) {
    const auto parsed = Url::parse(url);
    if (!parsed || parsed->scheme != "file") return std::nullopt;
    // An absent or empty host means this machine; a name other than "localhost" gives no local
    // path.
    if (parsed->host && !parsed->host->empty() && *parsed->host != "localhost") return std::nullopt;
    return Path(percent_decode(parsed->path));
}

Result<std::unique_ptr<OpenedDecoder>, SourceFailure> open_track_source(const SourceServices& services,
                                                                        const PlaySource& source,
                                                                        CancelFlag cancel) {
    // Sent before opening, so the waveform needn't wait for the server to answer.
    if (auto cached = find_cached_peaks(source.track_id)) {
        services.send_event(event::Peaks{source.track_id, std::move(*cached)});
    }
    const auto local = local_path_of(source.url);
    if (!local) return open_stream(services, source, std::move(cancel));

    auto file = FileSource::open(*local);
    if (!file) return fail_with(file.error());
    auto decoder =
        OpenedDecoder::open(std::move(*file), source.suffix, stated_secs(source), services.decoding_module);
    if (!decoder) return decoder;
    // Peaks found in the older ".peaks" format were sent above but don't count as current, so such
    // a track is computed anew. The worker starts only after the decoder has opened, and needs no
    // keep-alive for a file that isn't temporary.
    if (!has_current_peaks_file(source.track_id)) {
        start_waveform_worker(*local, source.track_id, source.suffix, peaks_sender(services));
    }
    return decoder;
}

}  // namespace vantor
