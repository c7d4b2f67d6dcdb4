/*
 * Runs HTTP transfers on one worker thread that drives a libcurl multi handle. The public calls
 * only queue a command under commands_lock_ and wake the worker; run() takes the queue, starts,
 * resumes or ends jobs, lets libcurl move bytes and reports what finished. A job sits in jobs_
 * from begin() to finish(), at one fixed address, because libcurl holds raw pointers into it.
 * Callbacks run with the lock released, so one of them may itself call start, resume or stop.
 */
#include "server/http/streaming_client.hpp"

#include "base/url.hpp"
#include "server/http/transfer.hpp"

#include <curl/curl.h>

namespace vantor::http {

using namespace detail;

// Must not be moved or copied: take_whole captures this, and transfer refers to the request beside
// it. That is why a job always travels behind its unique_ptr.
struct StreamingClient::Job {
    Id id = 0;
    Request request;
    Callbacks callbacks;
    Url url;
    Easy easy;
    Slist headers;
    char detail[CURL_ERROR_SIZE] = {};
    /// Hands a redirect's body over once the transfer is done, when a pause is no longer possible.
    std::function<Flow(std::string_view)> take_whole = [this](std::string_view chunk) {
        // With the transfer over there is nothing left to pause, so Paused counts as a stop here.
        return callbacks.on_chunk(chunk) == Take::Taken ? Flow::Continue : Flow::Stop;
    };
    // The stall time-out stays empty, so on_progress never ends a job for silence: last_byte
    // stands still while a consumer keeps its transfer paused.
    Transfer transfer{request, callbacks.on_head, take_whole, nullptr, std::nullopt};
    bool paused = false;
};

namespace {

CURLM* multi_of(void* multi) {
    return static_cast<CURLM*>(multi);
}

}  // namespace

// Stands in for on_write, which has no way to pause. Returning 0 for a piece that isn't empty
// makes libcurl end the transfer with a write error.
std::size_t StreamingClient::take_piece(char* data, std::size_t size, std::size_t count, void* user) {
    auto& job = *static_cast<Job*>(user);
    Transfer& transfer = job.transfer;
    const std::string_view chunk(data, size * count);
    transfer.last_byte = std::chrono::steady_clock::now();
    // end_of_head() may find a redirect and set held, so held is tested again below.
    if (!transfer.held && !transfer.head_delivered && !transfer.end_of_head()) return 0;
    if (transfer.held) return transfer.body_chunk(chunk) ? chunk.size() : 0;
    switch (job.callbacks.on_chunk(chunk)) {
        case StreamingClient::Take::Taken: return chunk.size();
        // Tells libcurl that none of the piece was consumed. The flag lets run() ignore a resume
        // for a job that isn't paused.
        case StreamingClient::Take::Paused: job.paused = true; return CURL_WRITEFUNC_PAUSE;
        case StreamingClient::Take::Stop: break;
    }
    // Lets run() tell a consumer's stop from a real write error.
    transfer.stopped = true;
    return 0;
}

StreamingClient::StreamingClient(Settings settings) : settings_(settings) {
    initialise_curl_once();
    multi_ = curl_multi_init();
    // Last, since run() uses the multi handle from its first round.
    thread_ = std::thread([this] { run(); });
}

StreamingClient::~StreamingClient() {
    {
        std::lock_guard lock(commands_lock_);
        closing_ = true;
    }
    curl_multi_wakeup(multi_of(multi_));
    // run() takes the remaining handles off the multi handle before it returns, so the cleanup
    // must wait for the join.
    thread_.join();
    curl_multi_cleanup(multi_of(multi_));
}

void StreamingClient::start(Id id, Request request, Callbacks callbacks) {
    auto job = std::make_unique<Job>();
    job->id = id;
    job->request = std::move(request);
    job->callbacks = std::move(callbacks);
    post(Command{Command::Start, id, std::move(job)});
}

void StreamingClient::resume(Id id) {
    post(Command{Command::Resume, id, nullptr});
}

void StreamingClient::stop(Id id) {
    post(Command{Command::Stop, id, nullptr});
}

void StreamingClient::post(Command command) {
    {
        std::lock_guard lock(commands_lock_);
        commands_.push_back(std::move(command));
    }
    // A wake-up sent while the worker isn't polling makes its next poll return at once, so no
    // command waits out the time limit.
    curl_multi_wakeup(multi_of(multi_));
}

// A job refused here never enters jobs_: its on_end runs at once and the job is freed on return.
void StreamingClient::begin(std::unique_ptr<Job> job) {
    auto url = Url::parse(job->request.url);
    // libcurl would guess a scheme for a bare host name, and speak others than these.
    if (!url || !url->is_http()) {
        job->callbacks.on_end(fail_with(Failure{Failure::Transport, "invalid server address"}));
        return;
    }
    if (auto refused = check_request(job->request)) {
        job->callbacks.on_end(fail_with(std::move(*refused)));
        return;
    }
    job->url = std::move(*url);
    job->easy.reset(curl_easy_init());
    if (!job->easy || !multi_) {
        job->callbacks.on_end(fail_with(Failure{Failure::Transport, "can't start a transfer"}));
        return;
    }
    CURL* easy = job->easy.get();
    job->transfer.easy = easy;
    job->headers = header_list(job->request.headers);
    // libcurl doesn't copy the body it is pointed to, so the job's request must live as long as
    // the transfer.
    const Hop hop{job->request.method, job->url, &job->request.body};
    Settings settings = settings_;
    settings.total_timeout = std::nullopt;
    configure_hop(easy, hop, settings, job->headers.get(), job->transfer, job->detail,
                  std::chrono::steady_clock::now());
    // Must follow configure_hop, which installs on_write and the Transfer as its argument.
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, take_piece);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, job.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, job.get());
    if (curl_multi_add_handle(multi_of(multi_), easy) != CURLM_OK) {
        job->callbacks.on_end(fail_with(Failure{Failure::Transport, "can't start a transfer"}));
        return;
    }
    jobs_.emplace(job->id, std::move(job));
}

// The job is gone after the erase, so its callbacks are moved out first. on_end runs last, when a
// resume or stop for this id already finds nothing.
void StreamingClient::finish(Job& job, Outcome<void> outcome) {
    curl_multi_remove_handle(multi_of(multi_), job.easy.get());
    const auto callbacks = std::move(job.callbacks);
    jobs_.erase(job.id);
    callbacks.on_end(std::move(outcome));
}

void StreamingClient::run() {
    // Swapped with the posted ones and cleared, both keep their room: a command costs no memory
    // taken on the posting thread and freed on this one.
    std::vector<Command> commands;
    for (;;) {
        commands.clear();
        bool closing = false;
        {
            std::lock_guard lock(commands_lock_);
            commands.swap(commands_);
            // Read together with the queue, so commands posted before the closing are still
            // carried out.
            closing = closing_;
        }
        for (Command& command : commands) {
            const auto found = jobs_.find(command.id);
            switch (command.kind) {
                case Command::Start: begin(std::move(command.job)); break;
                case Command::Resume:
                    if (found != jobs_.end() && found->second->paused) {
                        // Cleared before the call: clearing it after would wipe out a pause taken
                        // inside, and the next resume would be ignored.
                        found->second->paused = false;
                        // May hand the held piece over at once, and pause again.
                        curl_easy_pause(found->second->easy.get(), CURLPAUSE_CONT);
                    }
                    break;
                case Command::Stop:
                    if (found != jobs_.end())
                        finish(*found->second, fail_with(Failure{Failure::Stopped, "stopped"}));
                    break;
            }
        }
        if (closing) {
            // Whoever would hear of these is going too.
            for (const auto& [id, job] : jobs_) curl_multi_remove_handle(multi_of(multi_), job->easy.get());
            jobs_.clear();
            return;
        }

        int running = 0;
        curl_multi_perform(multi_of(multi_), &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_of(multi_), &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Job* job = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &job);
            Transfer& transfer = job->transfer;
            // Copied now, because the message doesn't outlive the handle's removal in finish().
            const CURLcode code = message->data.result;
            Outcome<void> outcome;
            // Comes before the code, which is only a write error when a callback stopped the
            // transfer. A clean end still has to hand over a held redirect, or a head not yet
            // delivered.
            if (transfer.stopped) {
                outcome = fail_with(Failure{Failure::Stopped, "stopped"});
            } else if (code != CURLE_OK) {
                Failure failure = failure_of(code, job->detail, job->url);
                failure.in_body = transfer.head_delivered;
                outcome = fail_with(std::move(failure));
            } else if (!(transfer.held ? transfer.release()
                                       : transfer.head_delivered || transfer.end_of_head())) {
                outcome = fail_with(Failure{Failure::Stopped, "stopped"});
            }
            finish(*job, std::move(outcome));
        }
        // Sleeps until a socket, a libcurl timer or a wake-up needs attention, for a second at
        // most.
        curl_multi_poll(multi_of(multi_), nullptr, 0, 1000, nullptr);
    }
}

}  // namespace vantor::http
