/*
 * Lets one thread read a temporary file while another still appends to it. Writer and reader have
 * separate File handles and meet in a StreamShared: `written` rises under the mutex after the
 * bytes are in the file, and the reader waits until that count passes its position. Errors travel
 * both ways, so a reader that stalls or abandons the stream makes the writer's next write_chunk
 * fail.
 */
#include "player/source/stream_file.hpp"

#include "base/paths.hpp"
#include "server/art/art_cache.hpp"

#include <fcntl.h>

#include <atomic>

namespace vantor {

void StreamShared::fail_locked(std::string text) {
    if (!error) error = std::move(text);
    changed.notify_all();
}

TempStreamPath::~TempStreamPath() {
    // The error-code overload keeps the destructor from throwing when the file can't be removed.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

StreamWriter::StreamWriter(std::shared_ptr<StreamShared> shared, std::shared_ptr<TempStreamPath> path,
                           File file)
    : shared_(std::move(shared)), path_(std::move(path)), file_(std::move(file)) {}

StreamWriter::~StreamWriter() {
    // A moved-from writer has no shared state left and must not report an end.
    if (!shared_) return;
    const std::lock_guard lock(shared_->mutex);
    // Wakes a waiting reader now instead of leaving it to the stall timeout.
    if (!shared_->done && !shared_->error) shared_->fail_locked("stream closed unexpectedly");
}

Result<void> StreamWriter::write_chunk(std::string_view bytes) {
    // Written outside the lock, so a slow disk doesn't block readers; they don't look past
    // `written`, which is raised below.
    if (const auto wrote = file_.write_all(bytes); !wrote) return vantor::fail("{}", describe(wrote.error()));
    const std::lock_guard lock(shared_->mutex);
    if (shared_->error) return fail_with(*shared_->error);
    shared_->written += bytes.size();
    shared_->changed.notify_all();
    return {};
}

void StreamWriter::set_expected_length(std::optional<std::uint64_t> length) {
    const std::lock_guard lock(shared_->mutex);
    shared_->total_len = length;
    shared_->changed.notify_all();
}

void StreamWriter::finish() {
    const std::lock_guard lock(shared_->mutex);
    shared_->done = true;
    // The real count replaces the announced length, or supplies it when none was announced.
    shared_->total_len = shared_->written;
    shared_->changed.notify_all();
}

void StreamWriter::fail(std::string text) {
    const std::lock_guard lock(shared_->mutex);
    shared_->fail_locked(std::move(text));
}

StreamReader::StreamReader(std::shared_ptr<StreamShared> shared, std::shared_ptr<TempStreamPath> path,
                           File file)
    : shared_(std::move(shared)), path_(std::move(path)), file_(std::move(file)) {}

// The timeout measures silence, not the whole wait: growth of `written` moves the deadline. With 5
// s, a wait for a distant offset lasts as long as bytes keep coming within 5 s of each other.
template <class Ready>
void StreamReader::wait_for(std::unique_lock<std::mutex>& lock, Ready ready) {
    StreamShared& s = *shared_;
    std::uint64_t seen = s.written;
    auto deadline = std::chrono::steady_clock::now() + s.stall_timeout;
    while (!ready() && !s.done && !s.error) {
        if (s.changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            // Bytes that came just as the wait ran out count as progress.
            if (s.written != seen) {
                seen = s.written;
                deadline = std::chrono::steady_clock::now() + s.stall_timeout;
                continue;
            }
            if (ready() || s.done || s.error) break;
            s.fail_locked("stream stalled");
            break;
        }
        // Other wake-ups, such as a newly set length, leave the deadline where it was.
        if (s.written != seen) {
            seen = s.written;
            deadline = std::chrono::steady_clock::now() + s.stall_timeout;
        }
    }
}

Result<std::size_t> StreamReader::read(std::span<char> buffer) {
    if (buffer.empty()) return 0;
    std::uint64_t available = 0;
    {
        std::unique_lock lock(shared_->mutex);
        wait_for(lock, [&] { return position_ < shared_->written; });
        // Checked before the error so that published bytes go out first: at position 100 with 150
        // written and a failure recorded, this read can give 50 bytes and the one after them the
        // error.
        if (position_ >= shared_->written) {
            if (shared_->error) return fail_with(*shared_->error);
            return 0;
        }
        available = shared_->written - position_;
    }
    // Reading without the lock is possible because `written` doesn't shrink, so the range measured
    // above stays valid.
    const auto count =
        file_.read_at(position_, buffer.first(std::min<std::uint64_t>(buffer.size(), available)));
    if (!count) return fail("{}", describe(count.error()));
    position_ += *count;
    return *count;
}

Result<std::uint64_t> StreamReader::seek(std::uint64_t offset) {
    std::unique_lock lock(shared_->mutex);
    wait_for(lock, [&] { return shared_->written >= offset; });
    // In a finished stream an offset past the end is accepted, and the next read gives 0.
    if (shared_->written < offset && shared_->error) return fail_with(*shared_->error);
    position_ = offset;
    return offset;
}

std::optional<std::uint64_t> StreamReader::known_size() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->done ? std::optional(shared_->written) : shared_->total_len;
}

bool StreamReader::complete() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->done;
}

void StreamReader::abandon() {
    const std::lock_guard lock(shared_->mutex);
    if (!shared_->done) shared_->fail_locked("cancelled");
}

Result<StreamFile> create_stream_file(const Path& path, std::optional<std::uint64_t> expected_length,
                                      std::chrono::milliseconds stall_timeout) {
    if (auto made = create_folders(path.parent_path()); !made) return fail_with(made.error());
    auto writing = File::create_new(path);
    if (!writing) return fail("{}", describe(writing.error()));
    // Owned from here on, so the new file is deleted if opening it for reading fails.
    auto owner = std::make_shared<TempStreamPath>(path);
    auto reading = File::open_to_read(path);
    if (!reading) return fail("{}", describe(reading.error()));
    auto shared = std::make_shared<StreamShared>();
    shared->total_len = expected_length;
    shared->stall_timeout = stall_timeout;
    return StreamFile{StreamWriter(shared, owner, std::move(*writing)),
                      StreamReader(shared, owner, std::move(*reading))};
}

Path stream_cache_dir() {
    return cache_folder() / "stream";
}

std::string stream_file_name(std::string_view track_id) {
    static std::atomic<std::uint64_t> sequence{0};
    // The atomic counter gives calls from different threads different numbers: 0, 1, 2 and so on
    // within one process.
    return fmt::format("{}-{}.tmp", sanitize_cache_key(track_id), sequence.fetch_add(1));
}

}  // namespace vantor
