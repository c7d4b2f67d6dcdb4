#pragma once

#include "server/http/client.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vantor::http {

/// Streams many answers at once on one thread of its own, over libcurl's multi interface, so that a
/// transfer costs no thread while it waits. A consumer slower than the network pauses its transfer,
/// which then reads nothing more from the network until it is resumed. Redirects are never followed:
/// a redirect is the answer. A stream has no overall time-out; the other settings count.
///
/// A transfer's callbacks run on the client's thread, one at a time, and must not block. `reserve`,
/// `start`, `resume` and `stop` are safe from any thread. The destructor ends what still runs, without
/// calling back.
class StreamingClient {
  public:
    using Id = std::uint64_t;

    /// What a consumer did with a piece of the body.
    enum class Take {
        Taken,
        /// Not taken: the transfer pauses, and the same piece comes again after `resume`.
        Paused,
        Stop,
    };

    struct Callbacks {
        std::function<Flow(const Head&)> on_head;
        std::function<Take(std::string_view chunk)> on_chunk;
        /// Called once, last: success when the body arrived whole. A stopped transfer fails as `Stopped`.
        std::function<void(Outcome<void>)> on_end;
    };

    explicit StreamingClient(Settings settings);
    ~StreamingClient();
    StreamingClient(const StreamingClient&) = delete;
    StreamingClient& operator=(const StreamingClient&) = delete;

    /// An id for `start`, known before the first callback runs.
    Id reserve() { return ++last_id_; }
    void start(Id id, Request request, Callbacks callbacks);
    /// Lets a paused transfer read on; nothing for one that is not paused or has ended.
    void resume(Id id);
    /// Ends a transfer; nothing for one that has ended.
    void stop(Id id);

  private:
    struct Job;
    struct Command {
        enum Kind { Start, Resume, Stop } kind;
        Id id;
        std::unique_ptr<Job> job;
    };

    static std::size_t take_piece(char* data, std::size_t size, std::size_t count, void* job);
    void post(Command command);
    void run();
    void begin(std::unique_ptr<Job> job);
    void finish(Job& job, Outcome<void> outcome);

    const Settings settings_;
    std::atomic<Id> last_id_ = 0;
    void* multi_ = nullptr;

    std::mutex commands_lock_;
    std::vector<Command> commands_;
    bool closing_ = false;

    /// Touched by the client's thread alone.
    std::map<Id, std::unique_ptr<Job>> jobs_;
    std::thread thread_;
};

}  // namespace vantor::http
