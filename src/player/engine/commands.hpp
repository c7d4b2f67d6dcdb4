#pragma once

#include "library/track.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantor {

/// What the engine plays for one queue entry.
struct PlaySource {
    std::string track_id;
    /// "file://" and a percent-encoded absolute path, or the server's stream URL (which carries
    /// the credentials: it never appears in a text).
    std::string url;
    /// The format that will arrive, as a hint to the decoder.
    std::optional<std::string> suffix;
    /// Used only when the file does not tell its length.
    std::optional<std::uint32_t> duration_secs;
    ReplayGain replay_gain;

    friend bool operator==(const PlaySource&, const PlaySource&) = default;
};

/// How far the entries named to follow the heard one reach: a joined track shorter than the next
/// one's opening must find that one open already. The ring holds two seconds; whole-second lengths
/// and a server's conversion, which answers a few tenths of a second late, ask for more.
inline constexpr std::uint32_t following_reach_secs = 5;
/// A queue of tracks too short to reach that far is named no further than this.
inline constexpr std::size_t following_most = 16;

struct PlayRequest {
    /// Seconds; honoured when finite and above 0.05.
    std::optional<double> start_at;
    PlaySource source;
    /// The entries that follow, in the order they play: the first is prefetched at once for a
    /// gapless join, and each after it as soon as the one before is joined.
    std::vector<PlaySource> following;
    /// Every event about this playback carries it back.
    std::uint64_t request_id = 0;
};

namespace command {
struct Play {
    PlayRequest request;
};
/// The entries that follow the heard one now, in the order they play. Those already joined behind it
/// stay where they are named again; the first that differs is taken back out of the ring, while the
/// listener has yet to reach it. An empty list cancels the prefetch.
struct Prefetch {
    std::vector<PlaySource> following;
};
/// None is the system's default device.
struct SetOutputDevice {
    std::optional<std::string> name;
};
struct Pause {};
struct Resume {};
struct Stop {};
struct Seek {
    double seconds = 0;
};
}  // namespace command

using EngineCommand = std::variant<command::Play, command::Prefetch, command::SetOutputDevice, command::Pause,
                                   command::Resume, command::Stop, command::Seek>;

/// A track's waveform: display levels 0..255 per column, left to right, four lists of one length.
struct PeaksRecord {
    std::vector<std::uint8_t> overall;
    std::vector<std::uint8_t> low;
    std::vector<std::uint8_t> mid;
    std::vector<std::uint8_t> high;

    friend bool operator==(const PeaksRecord&, const PeaksRecord&) = default;
};

/// What a failure comes from, where the view acts on more than its words.
enum class FailureKind : std::uint8_t {
    Other,
    /// Nothing answered at the server's address: it is down, or out of reach.
    ServerUnreached,
};

namespace event {
/// A play opened its track (`gapless` false), or the listener reached a joined track (true).
struct TrackStarted {
    std::string track_id;
    std::uint64_t request_id = 0;
    bool gapless = false;
};
/// Played to the last frame with nothing to follow, or the device was lost.
struct Ended {
    std::uint64_t request_id = 0;
};
struct Peaks {
    std::string track_id;
    PeaksRecord peaks;
};
struct PlaybackFailed {
    std::string message;
    std::uint64_t request_id = 0;
    FailureKind kind = FailureKind::Other;
};
/// The current track ended and its prefetched successor had failed to open.
struct HandoverFailed {
    std::string message;
    std::uint64_t request_id = 0;
    FailureKind kind = FailureKind::Other;
};
/// The output could not be opened (`now_using` absent), or a device switch failed (`now_using`
/// holds the device in use now, itself absent for the system default).
struct OutputFailed {
    std::string message;
    std::optional<std::string> device;
    std::optional<std::optional<std::string>> now_using;
    /// The device went away under the track, which stopped there: the `Ended` that follows is not
    /// the track's own end.
    bool stopped_mid_track = false;
};
}  // namespace event

using EngineEvent = std::variant<event::TrackStarted, event::Ended, event::Peaks, event::PlaybackFailed,
                                 event::HandoverFailed, event::OutputFailed>;

enum class PlaybackState : std::uint8_t { Stopped = 0, Playing = 1, Paused = 2 };

/// What the engine is doing, copied by the view on every tick.
struct PlaybackStatus {
    PlaybackState state = PlaybackState::Stopped;
    /// The track the listener hears now; switches at a gapless join when it is reached.
    std::optional<std::string> track_id;
    /// The last failure of the current request.
    std::optional<std::string> error;
    double position_secs = 0;
    double duration_secs = 0;
    std::optional<std::size_t> output_channels;
    std::optional<std::uint32_t> output_rate;
    std::optional<std::uint32_t> source_rate;
    std::optional<std::uint32_t> source_bits;
    /// The container that arrived ("flac", "wv"): a server may send the file as it is where a
    /// conversion was asked for. None while nothing plays.
    std::optional<std::string> source_suffix;
    /// The channel count of the track being heard, so that mono never reads as stereo.
    std::optional<std::uint32_t> source_channels;
    std::optional<float> replay_gain_db;
    float buffer_fill = 0;
    float speed = 1;
    bool next_ready = false;
};

}  // namespace vantor
