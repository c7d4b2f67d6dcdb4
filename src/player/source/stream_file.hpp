#pragma once

#include "decoding/byte_source.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace vantor {

/// The state of one progressive file, shared by its writer and its reader. Moves only forward:
/// receiving, then done or failed. Every change wakes every waiter.
struct StreamShared {
    std::mutex mutex;
    std::condition_variable changed;
    /// Expected bytes: the announced length, then the true one once done.
    std::optional<std::uint64_t> total_len;
    /// The first failure; later ones are dropped.
    std::optional<std::string> error;
    /// Bytes in the file; nobody reads beyond them.
    std::uint64_t written = 0;
    bool done = false;
    /// How long a reader waits while nothing arrives before it calls the stream stalled.
    std::chrono::milliseconds stall_timeout;

    /// Records `text` unless a failure is recorded already; wakes everyone. Call with the lock held.
    void fail_locked(std::string text);
};

/// The temporary file, deleted when its last holder lets go.
class TempStreamPath {
  public:
    explicit TempStreamPath(Path path) : path_(std::move(path)) {}
    ~TempStreamPath();
    TempStreamPath(const TempStreamPath&) = delete;
    TempStreamPath& operator=(const TempStreamPath&) = delete;

    const Path& path() const { return path_; }

  private:
    Path path_;
};

/// Appends a download to the file. One thread.
class StreamWriter {
  public:
    StreamWriter(std::shared_ptr<StreamShared> shared, std::shared_ptr<TempStreamPath> path, File file);
    StreamWriter(StreamWriter&&) = default;
    /// A download that neither finished nor failed is recorded as closed unexpectedly.
    ~StreamWriter();

    /// Appends, then publishes. Fails with the stream's error once one is recorded (a reader stalled).
    [[nodiscard]] Result<void> write_chunk(std::string_view bytes);
    void set_expected_length(std::optional<std::uint64_t> length);
    void finish();
    void fail(std::string text);

    const std::shared_ptr<TempStreamPath>& path() const { return path_; }

  private:
    std::shared_ptr<StreamShared> shared_;
    std::shared_ptr<TempStreamPath> path_;
    File file_;
};

/// Reads the file while it grows, waiting for bytes that are on their way; delivers every byte
/// written before a failure, and the failure only after them.
class StreamReader final : public ByteSource {
  public:
    StreamReader(std::shared_ptr<StreamShared> shared, std::shared_ptr<TempStreamPath> path, File file);

    Result<std::size_t> read(std::span<char> buffer) override;
    Result<std::uint64_t> seek(std::uint64_t offset) override;
    std::optional<std::uint64_t> known_size() const override;
    bool complete() const override;

    /// Gives up on the rest: records "cancelled" unless the stream ended already, so the writer stops
    /// at its next chunk.
    void abandon();

  private:
    /// Waits, with the stall rule, until `ready` holds or the stream ends. Call with the lock held.
    template <class Ready>
    void wait_for(std::unique_lock<std::mutex>& lock, Ready ready);

    std::shared_ptr<StreamShared> shared_;
    std::shared_ptr<TempStreamPath> path_;
    File file_;
    std::uint64_t position_ = 0;
};

struct StreamFile {
    StreamWriter writer;
    StreamReader reader;
};

/// A new, empty progressive file at `path`, with its folders.
[[nodiscard]] Result<StreamFile> create_stream_file(const Path& path,
                                                    std::optional<std::uint64_t> expected_length,
                                                    std::chrono::milliseconds stall_timeout);

/// `Library/Caches/vantor/stream`.
Path stream_cache_dir();

/// "<track id without unsafe characters>-<sequence>.tmp": two streams of a track never share a file.
std::string stream_file_name(std::string_view track_id);

}  // namespace vantor
