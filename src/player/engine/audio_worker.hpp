#pragma once

#include "player/dsp/replay_gain.hpp"
#include "player/dsp/resampler.hpp"
#include "player/engine/cells.hpp"
#include "player/engine/channel.hpp"
#include "player/engine/commands.hpp"
#include "player/engine/prefetch.hpp"
#include "player/output/output_stream.hpp"

#include <chrono>
#include <deque>
#include <optional>
#include <utility>

namespace vantor {

/// `PlaybackStatus` behind its lock: the worker writes it, the view copies it.
class StatusBoard {
  public:
    PlaybackStatus read() const {
        const std::lock_guard lock(mutex_);
        return status_;
    }
    /// Copied into the status kept, whose texts keep their room: a turn of the worker allocates nothing.
    void write(const PlaybackStatus& status) {
        const std::lock_guard lock(mutex_);
        status_ = status;
    }

  private:
    mutable std::mutex mutex_;
    PlaybackStatus status_;
};

/// Where a joined next track begins in the ring buffer's frames, and what the status shows from there.
struct PendingBoundary {
    std::string track_id;
    std::optional<std::uint32_t> source_bits;
    std::string container_suffix;
    ReplayGain replay_gain;
    std::uint64_t start_frame = 0;
    double duration_secs = 0;
    std::uint32_t source_rate = 0;
    std::uint32_t source_channels = 0;
};

/// What the listener hears now.
struct TrackInfo {
    std::deque<PendingBoundary> pending_boundaries;
    std::optional<std::string> track_id;
    std::optional<std::uint32_t> source_rate;
    std::optional<std::uint32_t> source_bits;
    std::optional<std::uint32_t> source_channels;
    std::string container_suffix;
    ReplayGain replay_gain;
    double duration_secs = 0;
    /// The frames-played value from which this track's frames count.
    std::uint64_t counter_base = 0;
    /// Frames of the track, at the output rate, before the first one written.
    std::uint64_t start_offset = 0;
};

/// Everything the worker shares with the rest of the engine.
struct WorkerLinks {
    std::shared_ptr<Channel<EngineCommand>> commands;
    std::shared_ptr<Channel<EngineEvent>> events;
    std::shared_ptr<StatusBoard> status;
    std::shared_ptr<EngineCells> cells;
    std::shared_ptr<AudioBackend> backend;
    /// Shorter in tests, which would rather not wait five seconds for a stall.
    std::chrono::milliseconds stall_timeout = std::chrono::seconds(5);
    /// The program's own; tests name one that isn't there.
    Path decoding_module = installed_decoding_module();
};

/// The audio worker: owns the track, the prefetch, the output and its ring buffer, keeps the ring
/// filled and reports through the status and the events. `run` is the thread "vantor-audio"; tests
/// call `handle` and `turn` themselves, against a fake device, to step it without a clock.
class AudioWorker {
  public:
    explicit AudioWorker(WorkerLinks links);
    ~AudioWorker();
    AudioWorker(const AudioWorker&) = delete;
    AudioWorker& operator=(const AudioWorker&) = delete;

    /// Runs until the command channel is closed; the sound then fades out before it returns.
    void run();

    /// One command, then the status.
    void handle(const EngineCommand& command);
    /// One turn without a command: hand over, fill the ring, end the track, then the status.
    void turn();

  private:
    struct LoadedTrack {
        std::unique_ptr<OpenedDecoder> decoder;
        PlaySource source;
        CancelFlag cancel;
        bool end_of_stream = false;
        /// Why decoding stopped short, told once the frames decoded before it have been heard.
        std::optional<std::string> failure;
    };

    void play(const PlayRequest& request);
    void prefetch(const std::vector<PlaySource>& following);
    /// Has the prefetch open the first entry of `following_` not yet joined, or none when there is none.
    void prefetch_following();
    void set_output_device(const std::optional<std::string>& name);
    void seek(double seconds);
    void stop();
    /// Lets the output go once its sound has faded out, so that nothing is cut in one sample.
    void retire_output();
    void drop_faded_outputs();
    /// At the end of `run`: lets every output go, and waits until each has faded out or its deadline passed.
    void fade_out_for_good();
    /// Skips what the ring holds; what follows fades in when `fade_in`.
    void flush_output(bool fade_in);
    void drop_track();

    void hand_over();
    /// Takes back the joins that the ring still holds, so that the heard track plays on from its
    /// decoder, and the first of them waits again as the prefetched next entry.
    void unjoin();
    /// Takes the joined tracks from the one at `boundary` on back out of the ring, where the listener
    /// has yet to reach them, so that another entry can be joined in their place; false once the
    /// first of them is heard.
    bool take_back_joined(std::size_t boundary);
    /// The track that begins at the pending boundary of that index.
    LoadedTrack& joined_track(std::size_t boundary);
    /// Decodes into the ring while it has room, stopping early once `enough` samples went in.
    void fill(std::size_t enough = SIZE_MAX);
    /// Fills an output just opened with its first samples, then starts it, or has it wait until the
    /// outputs let go have been heard to their end; false when the device refused, which is then
    /// reported and leaves nothing loaded.
    bool start_output();
    bool start_stream();
    void write_pending();
    void end_of_track();
    /// Tells why the heard track stopped short once its last decoded frame has been heard, and
    /// leaves nothing loaded: what follows is the view's to play.
    void fail_once_heard();
    /// Whether the listener has heard the last sample written: the ring is drained and the device
    /// has played what it held (or has stopped calling for two seconds).
    bool tail_heard();
    /// Whether the joined track took over.
    bool join_prefetched();
    void lose_device();
    /// Stops for good on the system default, saying why, when the output's device went away.
    void stop_on_lost_device(std::string message, std::optional<std::string> device);
    void publish();
    /// The ReplayGain of the heard track under the present settings.
    const GainChoice& heard_gain();
    /// Tells the output the gain of the heard track and of the next joined one, from its first frame.
    void publish_gains();
    /// How long a playing worker may sleep after a turn; a command ends the sleep at once.
    std::chrono::microseconds turn_pause() const;

    double present_position() const;
    void info_from_track(std::uint64_t counter_base, std::uint64_t start_offset, bool keep_unknown_duration);
    std::uint64_t to_output_frames(std::uint64_t source_frame) const;
    void send(EngineEvent event) const { links_.events->send(std::move(event)); }
    void clear_meters();

    WorkerLinks links_;
    SourceServices services_;
    std::shared_ptr<std::atomic<bool>> paused_ = std::make_shared<std::atomic<bool>>(false);
    std::optional<LoadedTrack> track_;
    /// The tracks before each pending boundary, whose ends the ring still holds, oldest first.
    std::deque<LoadedTrack> joined_from_;
    std::optional<Resampler> resampler_;
    std::vector<float> decoded_;
    /// The status being written, kept from turn to turn with its texts.
    PlaybackStatus status_;
    /// The last ReplayGain choice and what it was made from: the same tags and settings give the same.
    struct GainInputs {
        std::uint8_t mode = 0;
        float preamp_db = 0;
        float fallback_db = 0;
        ReplayGain tags;
        friend bool operator==(const GainInputs&, const GainInputs&) = default;
    };
    std::optional<std::pair<GainInputs, GainChoice>> gain_;
    std::vector<float> pending_;
    std::size_t pending_at_ = 0;
    std::optional<OutputStream> output_;
    /// Outputs let go, playing out their fade; each goes once faded, or at its deadline when the
    /// device stopped calling.
    struct RetiringOutput {
        OutputStream output;
        std::chrono::steady_clock::time_point deadline;
        /// Frames handed to the device once the fade was over, all of which must be heard.
        std::optional<std::uint64_t> faded_at;
    };
    std::vector<RetiringOutput> retiring_;
    TrackInfo info_;
    std::unique_ptr<PrefetchHandle> prefetch_;
    /// The entries that follow the heard track, as the view last named them: first those joined
    /// behind it (one per pending boundary), then the one the prefetch opens, then the rest.
    std::deque<PlaySource> following_;
    std::optional<std::string> device_choice_;
    std::uint64_t request_id_ = 0;
    std::optional<std::string> error_;
    /// Once the ring has drained: the frames handed to the device by then, all of which must be heard.
    std::optional<std::uint64_t> tail_heard_at_;
};

/// Moves `decoder` to the frame at `seconds`, kept 0.05 s inside a known length; gives its index.
/// `reached_secs` is where the track has been heard to: a file that holds more than its header
/// states is sought within what it was heard to hold.
Result<std::uint64_t> seek_track(OpenedDecoder& decoder, double seconds, double reached_secs = 0);

}  // namespace vantor
