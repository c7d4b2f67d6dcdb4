#pragma once

#include "app/session.hpp"

#include <QObject>

#ifndef Q_MOC_RUN
#include "base/clock.hpp"
#include "library/queue_item.hpp"
#include "server/lyrics.hpp"
#endif

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace vantor {

/// What the lyrics of one track are, as far as the player knows.
struct LyricsState {
    enum class Kind : std::uint8_t { Loading, Missing, Lines };
    Kind kind = Kind::Loading;
    /// Lines only; shared with the cache.
    std::shared_ptr<const Lyrics> lyrics;
};

/// The line of synced lyrics that is current at `position_secs`: the last one in list order whose
/// start is at most 120 ms ahead, so a line lights just before it is sung. None before the first.
std::optional<std::size_t> current_lyric_line(const std::vector<RawLine>& lines, double position_secs);

/// The lyrics of the tracks played, fetched once per track and kept for the run. A failed fetch is
/// tried again no sooner than 30 s later; while signed out nothing is asked. Main thread only.
class LyricsStore : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::seconds retry_after{30};

    LyricsStore(Session& session, const Clock& clock, QObject* parent = nullptr);

    /// The state of `item`'s lyrics; starts the one fetch when nothing is known or the last
    /// failure is old enough.
    LyricsState lookup(const QueueItem& item);

    /// Everything learnt of the server in use; fetches still running are dropped on arrival.
    void forget_all();

  signals:
    /// A fetch for this track ended, with lyrics, none or a failure.
    void lyrics_changed(const QString& track_id);

  private:
    void apply(const std::string& track_id, ServerResult<std::optional<Lyrics>> result, bool current);

    Session& session_;
    const Clock& clock_;
    /// None: the server has no lyrics for the track.
    std::unordered_map<std::string, std::shared_ptr<const Lyrics>> cache_;
    std::unordered_set<std::string> pending_;
    std::unordered_map<std::string, Instant> failed_at_;
    /// Raised by `forget_all`, so a fetch of before it lands nowhere.
    std::uint64_t generation_ = 0;
};

}  // namespace vantor
