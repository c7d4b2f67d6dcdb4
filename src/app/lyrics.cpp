/*
 * Finds the current line of synced lyrics and keeps what was fetched for each track. `lookup`
 * answers at once from the cache, the running fetches or the last failure, and otherwise starts a
 * fetch whose reply `apply` files before it signals.
 */
#include "app/lyrics.hpp"

#include <cmath>

namespace vantor {

std::optional<std::size_t> current_lyric_line(const std::vector<RawLine>& lines, double position_secs) {
    constexpr std::uint64_t lead_ms = 120;
    // A NaN, infinite or negative position counts as 0, since its cast to unsigned would be
    // undefined. At 1.5 s the target is 1620 ms, so a line starting at 1600 is current already.
    const std::uint64_t target_ms = (std::isfinite(position_secs) && position_secs > 0
                                         ? static_cast<std::uint64_t>(position_secs * 1000.0)
                                         : 0) +
                                    lead_ms;
    // Testing before the decrement ends the loop on an empty list without the index wrapping.
    // Lines with no start are passed over.
    for (std::size_t k = lines.size(); k-- > 0;) {
        if (lines[k].start && *lines[k].start <= target_ms) return k;
    }
    return std::nullopt;
}

LyricsStore::LyricsStore(Session& session, const Clock& clock, QObject* parent)
    : QObject(parent), session_(session), clock_(clock) {}

LyricsState LyricsStore::lookup(const QueueItem& item) {
    const std::string& id = item.track_id;
    if (const auto cached = cache_.find(id); cached != cache_.end()) {
        if (!cached->second) return {LyricsState::Kind::Missing, nullptr};
        return {LyricsState::Kind::Lines, cached->second};
    }
    if (pending_.contains(id)) return {LyricsState::Kind::Loading, nullptr};
    if (const auto failed = failed_at_.find(id); failed != failed_at_.end()) {
        if (clock_.now() - failed->second < retry_after) return {LyricsState::Kind::Missing, nullptr};
    }
    const auto& client = session_.subsonic_client();
    // Signed out: nothing is asked, and the first look once signed in asks.
    if (!client) return {LyricsState::Kind::Loading, nullptr};
    // Marked before the fetch starts, so another look meanwhile doesn't start a second one.
    pending_.insert(id);
    session_.run_reporting<ServerResult<std::optional<Lyrics>>>(
        [client = *client, id, artist = item.artist, title = item.title] {
            return fetch_lyrics_task(client, id, artist, title);
        },
        [self = QPointer<LyricsStore>(this), id, generation = generation_](
            ServerResult<std::optional<Lyrics>> result, bool current) {
            // A reply from before `forget_all` must not clear the pending mark of a newer fetch
            // for the same track.
            if (self && generation == self->generation_) self->apply(id, std::move(result), current);
        });
    return {LyricsState::Kind::Loading, nullptr};
}

void LyricsStore::apply(const std::string& track_id, ServerResult<std::optional<Lyrics>> result,
                        bool current) {
    // Done even for a reply that is then dropped; the track would stay Loading otherwise.
    pending_.erase(track_id);
    // Of a server no longer in use: the next look asks the one in use.
    if (!current) return;
    if (result) {
        // A null entry records that there are no lyrics, so the track isn't asked for again.
        cache_[track_id] = *result ? std::make_shared<const Lyrics>(**std::move(result)) : nullptr;
        failed_at_.erase(track_id);
    } else {
        failed_at_[track_id] = clock_.now();
    }
    emit lyrics_changed(QString::fromStdString(track_id));
}

void LyricsStore::forget_all() {
    ++generation_;
    cache_.clear();
    pending_.clear();
    failed_at_.clear();
}

}  // namespace vantor
