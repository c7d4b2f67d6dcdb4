#include "player/engine/audio_worker.hpp"

#include "base/overloaded.hpp"
#include "player/dsp/replay_gain.hpp"

#include <algorithm>
#include <cmath>
#include <thread>

namespace vantor {
namespace {

constexpr std::size_t min_free_samples = 4096;
/// The sleep between two turns of a playing worker: the shorter while the ring runs low, the track
/// ends or a joined track is about to be heard.
constexpr std::chrono::microseconds short_turn = std::chrono::milliseconds(5);
constexpr std::chrono::microseconds long_turn = std::chrono::milliseconds(25);
/// What a new output holds before it starts: more than a sound server's first period.
constexpr double prefill_secs = 0.1;
static_assert(prefill_secs > output_latency_secs, "the first period would start with silence");

/// The output format a source asks for: stereo for mono and stereo, else its own channels.
DeviceFormat wanted_format(const OpenedDecoder& decoder) {
    return {decoder.sample_rate(), decoder.channels() < 3 ? 2 : decoder.channels()};
}

/// What the status shows once the listener reaches a joined track.
TrackInfo heard_from(const PendingBoundary& boundary, std::uint64_t counter_base,
                     std::uint64_t start_offset) {
    return TrackInfo{
        .track_id = boundary.track_id,
        .source_rate = boundary.source_rate,
        .source_bits = boundary.source_bits,
        .source_channels = boundary.source_channels,
        .container_suffix = boundary.container_suffix,
        .replay_gain = boundary.replay_gain,
        .duration_secs = boundary.duration_secs,
        .counter_base = counter_base,
        .start_offset = start_offset,
    };
}

/// The same entry of the queue, whose details (its gain) may since have changed.
bool same_entry(const PlaySource& a, const PlaySource& b) {
    return a.track_id == b.track_id && a.url == b.url;
}

double duration_of(const OpenedDecoder& decoder, const PlaySource& source) {
    if (const auto secs = decoder.duration_secs()) return *secs;
    return source.duration_secs ? *source.duration_secs : 0.0;
}

}  // namespace

Result<std::uint64_t> seek_track(OpenedDecoder& decoder, double seconds, double reached_secs) {
    if (!std::isfinite(seconds)) return fail("invalid seek position");
    double target = std::max(seconds, 0.0);
    if (const auto duration = decoder.duration_secs();
        duration && std::isfinite(*duration) && *duration > 0) {
        target = std::min(target, std::max({*duration - 0.05, reached_secs, 0.0}));
    }
    return decoder.seek(target);
}

AudioWorker::AudioWorker(WorkerLinks links) : links_(std::move(links)) {
    services_.send_event = [events = links_.events](EngineEvent event) { events->send(std::move(event)); };
    services_.stall_timeout = links_.stall_timeout;
    services_.decoding_module = links_.decoding_module;
}

AudioWorker::~AudioWorker() {
    drop_track();
    prefetch_.reset();
    output_.reset();
    retiring_.clear();
}

void AudioWorker::run() {
    using std::chrono::steady_clock;
    // A playing worker turns every 5 to 25 ms (`turn_pause`) and takes a command as soon as it comes
    // in between.
    std::optional<steady_clock::time_point> next_turn;
    for (;;) {
        const bool idle = !track_ || paused_->load();
        std::optional<EngineCommand> command;
        if (idle) {
            command = links_.commands->receive_until(steady_clock::now() + std::chrono::milliseconds(25));
        } else if (next_turn && steady_clock::now() < *next_turn) {
            command = links_.commands->receive_until(*next_turn);
        } else {
            command = links_.commands->try_receive();
        }
        if (command) {
            handle(*command);
            next_turn.reset();
            continue;
        }
        if (links_.commands->closed_and_empty()) return fade_out_for_good();
        if (!idle && next_turn && steady_clock::now() < *next_turn) continue;
        turn();
        next_turn = steady_clock::now() + turn_pause();
    }
}

std::chrono::microseconds AudioWorker::turn_pause() const {
    if (!track_ || !output_ || track_->end_of_stream || !retiring_.empty() || output_->format.rate == 0)
        return short_turn;
    // The ring holds about two seconds; a turn that finds room decodes until it is full again. So
    // while half a second waits in it, the longer sleep starves nothing.
    const std::uint64_t played = output_->frames_played();
    const std::uint64_t waiting = output_->frames_written > played ? output_->frames_written - played : 0;
    const std::uint32_t rate = output_->format.rate;
    if (waiting < rate / 2) return short_turn;
    if (info_.pending_boundaries.empty()) return long_turn;
    // The status names a joined track from its first frame heard: the turn that hands over comes then,
    // and never later than a short turn after it.
    const std::uint64_t start = info_.pending_boundaries.front().start_frame;
    const std::uint64_t until = start > played ? start - played : 0;
    const auto reached = std::chrono::microseconds(until * 1'000'000 / rate);
    return std::clamp(reached, short_turn, long_turn);
}

void AudioWorker::handle(const EngineCommand& command) {
    std::visit(Overloaded{
                   [&](const command::Play& play) { this->play(play.request); },
                   [&](const command::Prefetch& next) { prefetch(next.following); },
                   [&](const command::SetOutputDevice& device) { set_output_device(device.name); },
                   [&](const command::Pause&) { paused_->store(true); },
                   [&](const command::Resume&) {
                       if (track_) paused_->store(false);
                   },
                   [&](const command::Stop&) { stop(); },
                   [&](const command::Seek& target) { seek(target.seconds); },
               },
               command);
    publish();
}

void AudioWorker::turn() {
    drop_faded_outputs();
    if (output_ && !output_->started && retiring_.empty()) static_cast<void>(start_stream());
    if (output_ && output_->device_lost()) {
        lose_device();
    } else {
        if (output_) hand_over();
        if (track_ && !paused_->load() && output_) fill();
        if (track_ && track_->end_of_stream && pending_at_ >= pending_.size()) end_of_track();
    }
    publish();
}

void AudioWorker::drop_track() {
    if (track_) track_->cancel.cancel();
    track_.reset();
    joined_from_.clear();
    tail_heard_at_.reset();
}

void AudioWorker::retire_output() {
    if (!output_) return;
    if (output_->device_lost()) return output_.reset();
    output_->shared->closing.store(true, std::memory_order_release);
    // A fade takes a few milliseconds, and what the device holds of it a few more; a device that has
    // stopped calling is not waited for long.
    retiring_.push_back(RetiringOutput{std::move(*output_),
                                       std::chrono::steady_clock::now() + std::chrono::milliseconds(250)});
    output_.reset();
}

void AudioWorker::fade_out_for_good() {
    // The program is ending, often with a track playing: cut in one sample it would end in a click.
    // Each output let go here or before is given the moment its fade takes to be heard, and no more.
    retire_output();
    while (!retiring_.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        drop_faded_outputs();
    }
}

void AudioWorker::drop_faded_outputs() {
    if (retiring_.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    const auto dropped = std::erase_if(retiring_, [&](RetiringOutput& retired) {
        const OutputShared& shared = *retired.output.shared;
        if (!retired.faded_at && shared.faded.load(std::memory_order_acquire))
            retired.faded_at = shared.frames_rendered.load(std::memory_order_acquire);
        const bool heard = retired.faded_at && retired.output.stream->heard_frames() >= *retired.faded_at;
        return heard || retired.output.device_lost() || now >= retired.deadline;
    });

    // The fade moved the meters; with nothing playing they rest.
    if (dropped > 0 && !output_) clear_meters();
}

void AudioWorker::flush_output(bool fade_in) {
    output_->shared->fade_in_after_flush.store(fade_in, std::memory_order_release);
    output_->ring().flush();
    output_->shared->flush.store(true);
}

void AudioWorker::clear_meters() {
    links_.cells->level_left.store(0);
    links_.cells->level_right.store(0);
    links_.cells->scope.clear();
}

std::uint64_t AudioWorker::to_output_frames(std::uint64_t source_frame) const {
    const std::uint32_t source_rate = track_ ? std::max(track_->decoder->sample_rate(), 1U) : 1U;
    const std::uint32_t output_rate = output_ ? output_->format.rate : 0;
    return static_cast<std::uint64_t>(
        std::llround(static_cast<double>(source_frame) * output_rate / static_cast<double>(source_rate)));
}

void AudioWorker::info_from_track(std::uint64_t counter_base, std::uint64_t start_offset,
                                  bool keep_unknown_duration) {
    const OpenedDecoder& decoder = *track_->decoder;
    const double previous = info_.duration_secs;
    info_ = TrackInfo{
        .track_id = track_->source.track_id,
        .source_rate = decoder.sample_rate(),
        .source_bits = decoder.bits_per_sample(),
        .source_channels = decoder.channels(),
        .container_suffix = decoder.container_suffix(),
        .replay_gain = track_->source.replay_gain,
        .duration_secs = duration_of(decoder, track_->source),
        .counter_base = counter_base,
        .start_offset = start_offset,
    };
    const bool known = decoder.duration_secs() || track_->source.duration_secs;
    if (keep_unknown_duration && !known) info_.duration_secs = previous;
}

void AudioWorker::play(const PlayRequest& request) {
    drop_track();
    prefetch_.reset();
    following_.clear();
    pending_.clear();
    pending_at_ = 0;
    error_.reset();
    links_.cells->eq.reset_count.fetch_add(1, std::memory_order_seq_cst);

    CancelFlag cancel;
    auto opened = open_track_source(services_, request.source, cancel);
    if (!opened) {
        cancel.cancel();
        retire_output();
        info_ = {};
        error_ = opened.error().text;
        paused_->store(false);
        send(event::PlaybackFailed{opened.error().text, request.request_id, opened.error().kind});
        request_id_ = request.request_id;
        return;
    }
    std::unique_ptr<OpenedDecoder> decoder = std::move(*opened);

    std::uint64_t landing = 0;
    if (request.start_at && std::isfinite(*request.start_at) && *request.start_at > 0.05) {
        if (const auto landed = seek_track(*decoder, *request.start_at)) landing = *landed;
    }

    const DeviceFormat wanted = wanted_format(*decoder);
    std::uint64_t counter_base = 0;
    const bool reused = output_ && output_->requested == wanted && !output_->device_lost();
    if (reused) {
        flush_output(landing > 0);
        counter_base = output_->frames_written = output_->frames_played();
    } else {
        // The new output opens while the old one still plays: a sound server whose output stands
        // idle may wait for its next period, up to seconds, before it serves a new stream.
        auto opened_output =
            open_output_stream(*links_.backend, device_choice_, wanted, links_.cells, paused_);
        retire_output();
        if (!opened_output) {
            cancel.cancel();
            info_ = {};
            error_ = opened_output.error();
            paused_->store(false);
            send(event::OutputFailed{opened_output.error(), device_choice_, std::nullopt});
            request_id_ = request.request_id;
            return;
        }
        output_ = std::move(*opened_output);
        if (landing > 0) flush_output(true);
    }
    // Only now that the old samples are gone may the device play again.
    paused_->store(false);

    track_ = LoadedTrack{std::move(decoder), request.source, std::move(cancel)};
    info_from_track(counter_base, 0, false);
    const std::uint32_t source_rate = track_->decoder->sample_rate();
    info_.start_offset = to_output_frames(landing);
    resampler_.emplace(source_rate, track_->decoder->channels(), output_->format.rate,
                       output_->format.channels);
    request_id_ = request.request_id;
    if (!reused && !start_output()) return;
    following_.assign(request.following.begin(), request.following.end());
    prefetch_following();
    send(event::TrackStarted{request.source.track_id, request.request_id, false});
}

bool AudioWorker::start_output() {
    fill(static_cast<std::size_t>(prefill_secs * output_->format.rate) * output_->format.channels);
    // The track's own gain from its first sample, not the one heard before it.
    publish_gains();
    // The new output sounds only once the old one is silent: they never play over each other.
    drop_faded_outputs();
    return !retiring_.empty() || start_stream();
}

bool AudioWorker::start_stream() {
    auto started = output_->stream->start();
    output_->started = true;
    if (started) return true;
    drop_track();
    output_.reset();
    pending_.clear();
    pending_at_ = 0;
    info_ = {};
    error_ = started.error();
    send(event::OutputFailed{started.error(), device_choice_, std::nullopt});
    return false;
}

void AudioWorker::prefetch(const std::vector<PlaySource>& following) {
    std::size_t joined = info_.pending_boundaries.size();
    std::size_t same = 0;
    while (same < joined && same < following.size() && same_entry(following[same], following_[same])) ++same;
    // Joined entries named again stay in the ring, with their newest details.
    for (std::size_t i = 0; i < same; ++i) {
        joined_track(i).source = following[i];
        info_.pending_boundaries[i].replay_gain = following[i].replay_gain;
    }
    // The first joined entry named no more makes way, with those behind it, unless the listener has
    // reached it: then they play, and the view hears of it and names what follows them.
    if (same < joined && take_back_joined(same)) joined = same;
    following_.erase(following_.begin() + static_cast<std::ptrdiff_t>(std::min(joined, following_.size())),
                     following_.end());
    following_.insert(following_.end(),
                      following.begin() + static_cast<std::ptrdiff_t>(std::min(joined, following.size())),
                      following.end());
    prefetch_following();
}

void AudioWorker::prefetch_following() {
    const std::size_t next = info_.pending_boundaries.size();
    if (next >= following_.size()) return prefetch_.reset();
    const PlaySource& wanted = following_[next];
    if (prefetch_ && same_entry(prefetch_->source(), wanted)) return prefetch_->replace_source(wanted);
    prefetch_ = spawn_prefetch(services_, wanted);
}

void AudioWorker::stop() {
    drop_track();
    prefetch_.reset();
    following_.clear();
    retire_output();
    pending_.clear();
    pending_at_ = 0;
    info_ = {};
    paused_->store(false);
    clear_meters();
}

double AudioWorker::present_position() const {
    if (!output_ || output_->format.rate == 0) return 0;
    const std::uint64_t played = output_->frames_played();
    const std::uint64_t since = played > info_.counter_base ? played - info_.counter_base : 0;
    return static_cast<double>(info_.start_offset + since) / output_->format.rate;
}

void AudioWorker::unjoin() {
    LoadedTrack heard = std::move(joined_from_.front());
    LoadedTrack next = joined_from_.size() > 1 ? std::move(joined_from_[1]) : std::move(*track_);
    // Those joined behind the next are opened again in turn, once it is joined anew.
    for (std::size_t i = 2; i < joined_from_.size(); ++i) joined_from_[i].cancel.cancel();
    if (joined_from_.size() > 1) track_->cancel.cancel();
    joined_from_.clear();
    info_.pending_boundaries.clear();
    if (seek_track(*next.decoder, 0)) {
        auto slot = std::make_shared<PrefetchSlot>();
        slot->result = std::move(next.decoder);
        prefetch_ =
            std::make_unique<PrefetchHandle>(std::move(next.source), std::move(next.cancel), std::move(slot));
    } else {
        // Not to be wound back (its source can't be read again from the start): it is opened afresh.
        next.cancel.cancel();
        prefetch_following();
    }
    track_ = std::move(heard);
    const OpenedDecoder& decoder = *track_->decoder;
    resampler_.emplace(decoder.sample_rate(), decoder.channels(), output_->format.rate,
                       output_->format.channels);
}

AudioWorker::LoadedTrack& AudioWorker::joined_track(std::size_t boundary) {
    return boundary + 1 < joined_from_.size() ? joined_from_[boundary + 1] : *track_;
}

bool AudioWorker::take_back_joined(std::size_t boundary) {
    if (!output_) return false;
    const std::uint64_t start = info_.pending_boundaries[boundary].start_frame;
    const std::uint64_t frames = output_->frames_written - start;
    if (!output_->ring().take_back(frames * output_->format.channels)) return false;
    output_->frames_written = start;
    pending_.clear();
    pending_at_ = 0;
    // The track before the boundary had been decoded to its end when the next was joined.
    LoadedTrack before = std::move(joined_from_[boundary]);
    const auto from = static_cast<std::ptrdiff_t>(boundary);
    for (std::size_t i = boundary + 1; i < joined_from_.size(); ++i) joined_from_[i].cancel.cancel();
    joined_from_.erase(joined_from_.begin() + from, joined_from_.end());
    track_->cancel.cancel();
    track_ = std::move(before);
    tail_heard_at_.reset();
    info_.pending_boundaries.erase(info_.pending_boundaries.begin() + from, info_.pending_boundaries.end());
    publish_gains();
    return true;
}

void AudioWorker::seek(double seconds) {
    if (!track_ || !output_) return;
    // Near its end the track's successor is already joined in the ring: the seek is still the heard one's.
    if (!info_.pending_boundaries.empty()) unjoin();
    // Decoded anew from where it lands, a track that stopped short says so again where it stops.
    track_->failure.reset();
    const double present = present_position();
    auto landed = seek_track(*track_->decoder, seconds, present);
    if (!landed) {
        auto restored = seek_track(*track_->decoder, present, present);
        if (!restored) {
            track_->end_of_stream = true;
            error_ = landed.error();
            send(event::PlaybackFailed{landed.error(), request_id_});
            return;
        }
        landed = restored;
    }
    flush_output(true);
    resampler_->clear();
    pending_.clear();
    pending_at_ = 0;
    track_->end_of_stream = false;
    tail_heard_at_.reset();
    const std::uint64_t played = output_->frames_played();
    output_->frames_written = played;
    info_from_track(played, to_output_frames(*landed), true);
}

void AudioWorker::set_output_device(const std::optional<std::string>& name) {
    if (name == device_choice_) return;
    if (!track_) {
        output_.reset();
        device_choice_ = name;
        return;
    }
    if (!output_) {
        stop();
        device_choice_ = name;
        return;
    }
    auto opened =
        open_output_stream(*links_.backend, name, wanted_format(*track_->decoder), links_.cells, paused_);
    if (!opened) {
        if (output_->device_lost()) {
            stop_on_lost_device(opened.error() + "; playback stopped", name);
        } else {
            send(event::OutputFailed{opened.error(), name, device_choice_});
        }
        return;
    }
    // A successor joined behind the heard track waits as the next entry again: the heard one plays on
    // to its end on the new device, and the successor joins it there.
    if (!info_.pending_boundaries.empty()) unjoin();
    const double present = present_position();
    retire_output();
    output_ = std::move(*opened);
    flush_output(true);
    OpenedDecoder& decoder = *track_->decoder;
    resampler_.emplace(decoder.sample_rate(), decoder.channels(), output_->format.rate,
                       output_->format.channels);
    pending_.clear();
    pending_at_ = 0;
    tail_heard_at_.reset();
    track_->end_of_stream = false;
    track_->failure.reset();

    auto landed = seek_track(decoder, present, present);
    if (!landed) landed = seek_track(decoder, present, present);
    if (!landed) track_->end_of_stream = true;
    const std::uint64_t start_offset = landed ? to_output_frames(*landed) : 0;
    if (!start_output()) {
        device_choice_ = name;
        return;
    }
    info_from_track(0, start_offset, true);
    device_choice_ = name;
}

void AudioWorker::lose_device() {
    stop_on_lost_device("the audio device is no longer available; playback stopped", device_choice_);
}

void AudioWorker::stop_on_lost_device(std::string message, std::optional<std::string> device) {
    stop();
    device_choice_.reset();
    // The failure comes first: the rest of the track was never heard, and the end that follows it
    // must not read as the track's own, which would move the queue on past it.
    send(event::OutputFailed{std::move(message), std::move(device), std::optional<std::string>(), true});
    send(event::Ended{request_id_});
}

void AudioWorker::hand_over() {
    const std::uint64_t played = output_->frames_played();
    while (!info_.pending_boundaries.empty() && info_.pending_boundaries.front().start_frame <= played) {
        PendingBoundary boundary = std::move(info_.pending_boundaries.front());
        info_.pending_boundaries.pop_front();
        if (!joined_from_.empty()) joined_from_.pop_front();
        if (!following_.empty()) following_.pop_front();
        TrackInfo heard = heard_from(boundary, boundary.start_frame, 0);
        heard.pending_boundaries = std::move(info_.pending_boundaries);
        info_ = std::move(heard);
        send(event::TrackStarted{std::move(boundary.track_id), request_id_, true});
    }
}

void AudioWorker::write_pending() {
    const std::size_t wrote = output_->ring().write(std::span(pending_).subspan(pending_at_));
    pending_at_ += wrote;
    output_->frames_written += wrote / output_->format.channels;
}

void AudioWorker::fill(std::size_t enough) {
    const std::uint64_t before = output_->frames_written;
    write_pending();
    while (pending_at_ >= pending_.size()) {
        pending_.clear();
        pending_at_ = 0;
        if (track_->end_of_stream || output_->ring().free_space() < min_free_samples) return;
        if ((output_->frames_written - before) * output_->format.channels >= enough) return;
        decoded_.clear();
        const DecodeOutcome outcome = track_->decoder->decode_next(decoded_);
        if (outcome.step != DecodeStep::Samples) {
            // The track's last frames, still held back by a rate conversion, go in before it ends.
            track_->end_of_stream = true;
            resampler_->drain(pending_);
            write_pending();
            if (outcome.step == DecodeStep::Failed) track_->failure = outcome.error;
            return;
        }
        if (decoded_.empty()) continue;
        // Until a successor is joined, the status shows this track, and as long as it has played.
        if (const auto secs = track_->decoder->duration_secs();
            secs && info_.pending_boundaries.empty() && *secs > info_.duration_secs) {
            info_.duration_secs = *secs;
        }
        resampler_->convert(decoded_, pending_);
        write_pending();
    }
}

bool AudioWorker::join_prefetched() {
    PrefetchSlot& slot = prefetch_->slot();
    std::unique_ptr<OpenedDecoder> next;
    std::optional<SourceFailure> failure;
    {
        const std::lock_guard lock(slot.mutex);
        if (std::holds_alternative<std::monostate>(slot.result)) return false;
        if (auto* opened = std::get_if<std::unique_ptr<OpenedDecoder>>(&slot.result);
            opened != nullptr && *opened && (*opened)->channels() != 0 && (*opened)->sample_rate() != 0 &&
            output_->format.channels != 0 && output_->format.rate != 0) {
            next = std::move(*opened);
            slot.result = std::monostate{};
        } else {
            const auto* failed = std::get_if<SourceFailure>(&slot.result);
            failure = failed != nullptr ? *failed : SourceFailure("prefetch failed");
        }
    }
    if (failure) {
        // The heard track plays out to its last sample before the failure is told.
        if (!tail_heard()) return false;
        prefetch_.reset();
        following_.clear();
        drop_track();
        output_.reset();
        info_ = {};
        error_ = failure->text;
        links_.cells->scope.clear();
        send(event::HandoverFailed{failure->text, request_id_, failure->kind});
        return false;
    }

    prefetch_->mark_consumed();
    PlaySource source = prefetch_->source();
    info_.pending_boundaries.push_back(PendingBoundary{
        .track_id = source.track_id,
        .source_bits = next->bits_per_sample(),
        .container_suffix = next->container_suffix(),
        .replay_gain = source.replay_gain,
        .start_frame = output_->frames_written,
        .duration_secs = duration_of(*next, source),
        .source_rate = next->sample_rate(),
        .source_channels = next->channels(),
    });
    resampler_.emplace(next->sample_rate(), next->channels(), output_->format.rate, output_->format.channels);
    CancelFlag cancel = prefetch_->cancel_flag();
    joined_from_.push_back(std::move(*track_));
    track_ = LoadedTrack{std::move(next), std::move(source), std::move(cancel)};
    prefetch_.reset();
    // The entry after it opens now, while the ring still holds what comes before: a joined track
    // shorter than that opening would otherwise run out into silence.
    prefetch_following();
    return true;
}

bool AudioWorker::tail_heard() {
    if (output_->frames_written > output_->frames_played()) return false;
    // The ring is drained, but the device still holds the last of the track: closing now would cut it.
    const std::uint64_t rendered = output_->shared->frames_rendered.load(std::memory_order_acquire);
    if (!tail_heard_at_) tail_heard_at_ = rendered;
    const bool stuck = rendered > *tail_heard_at_ + 2ULL * output_->format.rate;
    return output_->stream->heard_frames() >= *tail_heard_at_ || stuck;
}

void AudioWorker::end_of_track() {
    // A track that stopped short joins nothing behind it: the listener hears what it held, then
    // learns why the rest is missing.
    if (track_->failure) return fail_once_heard();
    if (prefetch_) {
        if (join_prefetched() && !paused_->load()) fill();
        return;
    }
    if (!tail_heard()) return;
    drop_track();
    output_.reset();
    info_ = {};
    links_.cells->scope.clear();
    send(event::Ended{request_id_});
}

void AudioWorker::fail_once_heard() {
    if (!tail_heard()) return;
    std::string failure = std::move(*track_->failure);
    prefetch_.reset();
    following_.clear();
    drop_track();
    output_.reset();
    info_ = {};
    error_ = failure;
    links_.cells->scope.clear();
    send(event::PlaybackFailed{std::move(failure), request_id_});
}

const GainChoice& AudioWorker::heard_gain() {
    const EngineCells& cells = *links_.cells;
    const GainInputs inputs{cells.replay_gain_mode.load(), cells.replay_gain_preamp_db.load(),
                            cells.replay_gain_fallback_db.load(), info_.replay_gain};
    if (!gain_ || gain_->first != inputs) {
        gain_.emplace(inputs,
                      replaygain_gain(inputs.mode, inputs.preamp_db, inputs.fallback_db, inputs.tags));
    }
    return gain_->second;
}

void AudioWorker::publish_gains() {
    if (!output_) return;
    GainMarks marks{.heard = heard_gain().factor};
    if (!info_.pending_boundaries.empty()) {
        const EngineCells& cells = *links_.cells;
        const PendingBoundary& next = info_.pending_boundaries.front();
        marks.next = replaygain_gain(cells.replay_gain_mode.load(), cells.replay_gain_preamp_db.load(),
                                     cells.replay_gain_fallback_db.load(), next.replay_gain)
                         .factor;
        marks.next_from = next.start_frame;
    }
    if (marks != output_->gains) {
        output_->gains = marks;
        output_->shared->gains.write(marks);
    }
}

void AudioWorker::publish() {
    EngineCells& cells = *links_.cells;
    const GainChoice& gain = heard_gain();
    publish_gains();

    bool next_ready = false;
    if (prefetch_ && output_ && output_->format.channels != 0 && output_->format.rate != 0) {
        const std::lock_guard lock(prefetch_->slot().mutex);
        const auto* opened = std::get_if<std::unique_ptr<OpenedDecoder>>(&prefetch_->slot().result);
        next_ready =
            opened != nullptr && *opened && (*opened)->channels() != 0 && (*opened)->sample_rate() != 0;
    }
    PlaybackStatus& status = status_;
    status.state =
        !track_ ? PlaybackState::Stopped : (paused_->load() ? PlaybackState::Paused : PlaybackState::Playing);
    status.track_id = info_.track_id;
    status.error = error_;
    status.position_secs = present_position();
    status.duration_secs = info_.duration_secs;
    status.source_rate = info_.source_rate;
    status.source_bits = info_.source_bits;
    status.source_channels = info_.source_channels;
    if (info_.track_id && !info_.container_suffix.empty()) {
        status.source_suffix = info_.container_suffix;
    } else {
        status.source_suffix.reset();
    }
    status.replay_gain_db = gain.applied_db;
    status.buffer_fill = output_ ? output_->ring().fill() : 0.0F;
    status.speed = cells.speed.load();
    status.next_ready = next_ready;
    status.output_channels.reset();
    status.output_rate.reset();
    if (output_) {
        status.output_channels = output_->format.channels;
        status.output_rate = output_->format.rate;
    }
    links_.status->write(status);
}

}  // namespace vantor
