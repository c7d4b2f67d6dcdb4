#include "player/source/track_source.hpp"

#include "base/url.hpp"
#include "player/engine/background.hpp"
#include "player/source/stream_file.hpp"
#include "player/waveform/peaks.hpp"

#include <condition_variable>
#include <mutex>

namespace vantor {
namespace {

/// What the download thread learns of the answer before its body, for the opener waiting on it.
struct ResponseHead {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<std::uint16_t> status;
    std::optional<std::string> failure;
    bool settled = false;

    void settle(std::optional<std::uint16_t> code, std::optional<std::string> error) {
        {
            const std::lock_guard lock(mutex);
            if (settled) return;
            status = code;
            failure = std::move(error);
            settled = true;
        }
        arrived.notify_all();
    }
};

std::function<void(std::string, PeaksRecord)> peaks_sender(const SourceServices& services) {
    return [send = services.send_event](std::string track_id, PeaksRecord peaks) {
        send(event::Peaks{std::move(track_id), std::move(peaks)});
    };
}

/// Copies the body of a 2xx answer into the file as it arrives; `on_status` hears the status first.
/// Gives whether a whole body arrived, or the transfer's failure; the writer records either.
Result<bool> copy_body(const http::Client& client, const http::Request& request, StreamWriter& writer,
                       const std::function<void(std::uint16_t)>& on_status) {
    bool wanted = false;
    bool write_failed = false;
    const auto outcome = client.stream(
        request,
        [&](const http::Head& answer) {
            wanted = answer.status >= 200 && answer.status <= 299;
            if (wanted) {
                const auto length = answer.headers.find("Content-Length");
                writer.set_expected_length(length ? parse_integer<std::uint64_t>(*length) : std::nullopt);
            }
            on_status(answer.status);
            return wanted ? http::Flow::Continue : http::Flow::Stop;
        },
        [&](std::string_view chunk) {
            if (request.cancel && request.cancel->cancelled()) return http::Flow::Stop;
            if (auto wrote = writer.write_chunk(chunk); !wrote) {
                writer.fail(fmt::format("write temp stream: {}", wrote.error()));
                write_failed = true;
                return http::Flow::Stop;
            }
            return http::Flow::Continue;
        });
    // Refusing an answer that is not a 2xx stops the transfer, which is not its failure.
    if (!outcome && !wanted && outcome.error().kind == http::Failure::Stopped) return false;
    if (!outcome) {
        const bool cancelled = outcome.error().kind == http::Failure::Cancelled ||
                               (request.cancel && request.cancel->cancelled());
        if (!write_failed) {
            writer.fail(cancelled ? std::string("cancelled")
                                  : fmt::format("stream read error: {}", outcome.error().message));
        }
        return fail_with(outcome.error().message);
    }
    if (!wanted) return false;
    writer.finish();
    return true;
}

/// The body of "vantor-dl": copies the answer into the file, then hands the file to the waveform.
void download_stream(const SourceServices& services, const PlaySource& source, CancelFlag cancel,
                     StreamWriter writer, const std::shared_ptr<ResponseHead>& head) {
    const http::Request request{.url = source.url, .cancel = cancel};
    const auto copied = copy_body(services.client, request, writer,
                                  [&](std::uint16_t status) { head->settle(status, std::nullopt); });
    if (!copied) head->settle(std::nullopt, copied.error());
    if (!copied || !*copied) return;
    if (!has_current_peaks_file(source.track_id)) {
        start_waveform_worker(writer.path()->path(), source.track_id, source.suffix, peaks_sender(services),
                              writer.path());
    }
}

Result<std::unique_ptr<OpenedDecoder>> open_stream(const SourceServices& services, const PlaySource& source,
                                                   CancelFlag cancel) {
    auto file = create_stream_file(stream_cache_dir() / stream_file_name(source.track_id), std::nullopt,
                                   services.stall_timeout);
    if (!file) return fail("temp stream file: {}", file.error());
    auto head = std::make_shared<ResponseHead>();
    auto started = spawn_detached(
        "vantor-dl", [services, source, cancel,
                      writer = std::make_shared<StreamWriter>(std::move(file->writer)), head]() mutable {
            download_stream(services, source, cancel, std::move(*writer), head);
            writer.reset();
            head->settle(std::nullopt, "no answer");
        });
    if (!started) return fail("spawn download thread: {}", started.error());

    {
        std::unique_lock lock(head->mutex);
        head->arrived.wait(lock, [&] { return head->settled; });
        if (head->failure) return fail("stream request failed: {}", *head->failure);
        if (head->status < 200 || head->status > 299) return fail("stream returned HTTP {}", *head->status);
    }
    auto decoder =
        OpenedDecoder::open(std::make_unique<StreamReader>(std::move(file->reader)), source.suffix);
    if (!decoder) cancel.cancel();
    return decoder;
}

}  // namespace

Result<std::uint16_t> download_body(const http::Client& client, const http::Request& request,
                                    StreamWriter& writer) {
    std::uint16_t status = 0;
    const auto copied = copy_body(client, request, writer, [&](std::uint16_t answer) { status = answer; });
    if (!copied) return fail_with(copied.error());
    return status;
}

std::optional<Path> local_path_of(std::string_view url) {
    const auto parsed = Url::parse(url);
    if (!parsed || parsed->scheme != "file") return std::nullopt;
    if (parsed->host && !parsed->host->empty() && *parsed->host != "localhost") return std::nullopt;
    return Path(percent_decode(parsed->path));
}

Result<std::unique_ptr<OpenedDecoder>> open_track_source(const SourceServices& services,
                                                         const PlaySource& source, CancelFlag cancel) {
    if (auto cached = find_cached_peaks(source.track_id)) {
        services.send_event(event::Peaks{source.track_id, std::move(*cached)});
    }
    const auto local = local_path_of(source.url);
    if (!local) return open_stream(services, source, std::move(cancel));

    auto file = FileSource::open(*local);
    if (!file) return fail_with(file.error());
    auto decoder = OpenedDecoder::open(std::move(*file), source.suffix);
    if (!decoder) return decoder;
    if (!has_current_peaks_file(source.track_id)) {
        start_waveform_worker(*local, source.track_id, source.suffix, peaks_sender(services));
    }
    return decoder;
}

}  // namespace vantor
