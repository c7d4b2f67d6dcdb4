/*
 * Sends the logged plays to the server in log order under the store's lock, and words the count
 * for a toast. The log is emptied into a local list first, and what was not settled goes back
 * before the lock is released.
 */
#include "offline/play_log.hpp"

namespace vantor {

PlayReport report_offline_plays(SharedOfflineStore& shared, const SubsonicClient& client) {
    return shared.with([&](OfflineStore& store) {
        if (store.plays.empty()) return PlayReport{};
        std::vector<Play> plays = std::move(store.plays);
        store.plays.clear();
        std::uint64_t reported = 0;
        bool stopped = false;
        std::size_t next = 0;
        for (; next < plays.size(); ++next) {
            const Play& play = plays[next];
            const auto sent = client.call(
                "scrobble",
                {{"id", play.track_id}, {"submission", "true"}, {"time", std::to_string(play.at_ms)}});
            // An Unexpected error matches neither branch, so that play is dropped uncounted and
            // the loop goes on.
            if (sent) {
                ++reported;
            } else if (sent.error().kind != ServerError::Unexpected) {
                stopped = true;
                break;
            }
        }
        // Here next is the first unsettled play: when the third of five stops the batch, next is 2
        // and three plays go back.
        store.plays.assign(std::make_move_iterator(plays.begin() + static_cast<std::ptrdiff_t>(next)),
                           std::make_move_iterator(plays.end()));
        static_cast<void>(store.save_plays());
        return PlayReport{stopped ? 0 : reported, store.plays.size()};
    });
}

std::optional<std::string> reported_plays_toast(std::uint64_t reported) {
    if (reported == 0) return std::nullopt;
    return fmt::format("Reported {} offline {} to Navidrome", reported, reported == 1 ? "play" : "plays");
}

}  // namespace vantor
