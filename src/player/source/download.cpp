/*
 * Copies an HTTP answer's body into a StreamWriter while the thread that asked for it waits for no
 * more than the answer's head. start_download moves the writer to a detached thread and blocks on
 * a PendingHead that both threads hold; the loop settles it through on_head and may go on writing
 * long after the caller has returned. How the body ended reaches readers through the writer, by
 * finish or fail.
 */
#include "player/source/download.hpp"

#include "base/text.hpp"
#include "player/engine/background.hpp"

#include <condition_variable>
#include <mutex>

namespace vantor {
namespace {

/// Where the download thread leaves what it learnt of the answer for the thread waiting on it.
struct PendingHead {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<Result<DownloadHead, NoHead>> outcome;

    /// The first call counts.
    void settle(Result<DownloadHead, NoHead> result) {
        {
            const std::lock_guard lock(mutex);
            if (outcome) return;
            outcome = std::move(result);
        }
        // Notified after the lock is released, so the woken thread can take it at once.
        arrived.notify_all();
    }
};

}  // namespace

Result<bool, http::Failure> download_body(const http::Client& client, const http::Request& request,
                                          StreamWriter& writer,
                                          FunctionRef<void(const DownloadHead&)> on_head) {
    return download_body(client, request, writer, on_head, {});
}

Result<bool, http::Failure> download_body(const http::Client& client, const http::Request& request,
                                          StreamWriter& writer,
                                          FunctionRef<void(const DownloadHead&)> on_head,
                                          std::string_view write_context) {
    bool wanted = false;
    // Set once the writer holds the text of a failed write, so the stop that follows isn't
    // reported as a read error.
    bool write_failed = false;
    const auto outcome = client.stream(
        request,
        [&](const http::Head& answer) {
            const DownloadHead head{answer.status, answer.headers};
            wanted = head.succeeded();
            if (wanted) {
                const auto length = answer.headers.find("Content-Length");
                // Set before on_head, which may wake the thread that opens the reader, so
                // known_size has the length by then. Without the header the size stays unknown
                // until finish.
                writer.set_expected_length(length ? parse_integer<std::uint64_t>(*length) : std::nullopt);
            }
            on_head(head);
            return wanted ? http::Flow::Continue : http::Flow::Stop;
        },
        [&](std::string_view chunk) {
            if (request.cancel && request.cancel->cancelled()) return http::Flow::Stop;
            if (auto wrote = writer.write_chunk(chunk); !wrote) {
                // When the reader stalled or gave up, write_chunk returns that recorded error; the
                // stream keeps it, and this text is dropped.
                writer.fail(write_context.empty() ? wrote.error()
                                                  : fmt::format("{}: {}", write_context, wrote.error()));
                write_failed = true;
                return http::Flow::Stop;
            }
            return http::Flow::Continue;
        });
    // Refusing an answer that is not a 2xx stops the transfer, which is not its failure.
    if (!outcome && !wanted && outcome.error().kind == http::Failure::Stopped) return false;
    if (!outcome) {
        const http::Failure& failure = outcome.error();
        // The chunk handler answers a cancel with a plain Stop, so the flag is asked as well as
        // the failure's kind.
        const bool cancelled =
            failure.kind == http::Failure::Cancelled || (request.cancel && request.cancel->cancelled());
        if (cancelled) {
            writer.fail("cancelled");
        } else if (failure.kind == http::Failure::TimedOut && failure.in_body) {
            // The client's silence limit and the reader's are the same condition.
            writer.fail("stream stalled");
        } else if (!write_failed) {
            writer.fail(fmt::format("stream read error: {}", failure.message));
        }
        return fail_with(failure);
    }
    if (!wanted) return false;
    writer.finish();
    return true;
}

Result<DownloadHead, NoHead> start_download(StreamWriter writer, DownloadLoop loop) {
    return start_download(std::move(writer), std::move(loop), [] {});
}

Result<DownloadHead, NoHead> start_download(StreamWriter writer, DownloadLoop loop,
                                            FunctionRef<void()> meanwhile) {
    auto pending = std::make_shared<PendingHead>();
    auto started =
        spawn_detached("vantor-dl", [pending, loop = std::move(loop),
                                     writer = std::make_shared<StreamWriter>(std::move(writer))]() mutable {
            const auto copied = loop(*writer, [&](const DownloadHead& head) { pending->settle(head); });
            // Released before settling: if the loop neither finished nor failed the stream, the
            // destructor records its end before a caller still waiting for a head wakes.
            writer.reset();
            // Dropped when a head was delivered; otherwise this is what frees the waiting caller.
            pending->settle(fail_with(
                copied ? NoHead{NoHead::Request, "no answer"}
                       : NoHead{NoHead::Request, copied.error().message, copied.error().unreached}));
        });
    if (!started)
        return fail_with(NoHead{NoHead::Spawn, fmt::format("spawn download thread: {}", started.error())});
    meanwhile();
    std::unique_lock lock(pending->mutex);
    // The head may have come while `meanwhile` ran; the predicate sees it without a new wake-up.
    pending->arrived.wait(lock, [&] { return pending->outcome.has_value(); });
    // The optional stays engaged after the move, so the thread's closing settle is still ignored.
    return std::move(*pending->outcome);
}

}  // namespace vantor
