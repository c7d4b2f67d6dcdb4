#pragma once

#include "app/session.hpp"
#include "app/task_runner.hpp"
#include "base/clock.hpp"

#include <QObject>
#include <QString>

#ifndef Q_MOC_RUN
#include "server/art/art_cache.hpp"
#include "server/art/art_stamps.hpp"
#include "server/art/cover_checks.hpp"
#endif

#include <deque>
#include <map>
#include <optional>
#include <set>

namespace vantor {

/// Cover images: the answer is a cached file, or none while one fetch per image and size runs on
/// a small pool of its own, so that a page full of covers never waits behind a sync. A failed
/// fetch is not tried again for ten minutes. What is asked for before the sign-in is remembered
/// (the latest asks, up to a few screens' worth) and fetched once a client comes, so that the
/// views need not ask again for every cover when any arrives.
///
/// After each sync a kept cover is asked once whether the server's image changed: at once for those
/// asked for last, which the window shows, and for the others when they are next asked for; a few at
/// a time, the newest asks first. One that changed is replaced in its file and `cover_changed` tells
/// the decoders. Covers whose records carry their image's hash need no request, nor those found
/// current since the server's last scan, in this run or an earlier one (`CoverChecks`).
/// Main thread only.
class Covers : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::seconds retry_after{600};
    /// How many of the covers asked for while signed out are remembered for the sign-in.
    static constexpr std::size_t remembered_asks = 512;
    Covers(const Clock& clock, Session& session, const Path& home, QObject* parent = nullptr);
    ~Covers() override;

    /// The cached file, at once when it is on disk; otherwise none, and `cover_ready` follows.
    std::optional<Path> cover_art(const std::string& cover_id, std::uint32_t size);
    /// The same for the views: the file's path, or empty.
    Q_INVOKABLE QString cover_path(const QString& cover_id, int size);

    /// Forgets the paths known; fetches under way and failures stay.
    void clear_art_paths();
    /// Forgets covers in every size, their cached files too: their images changed. Those shown are
    /// fetched anew at once, and take the old images' places.
    void forget_covers(const std::vector<std::string>& cover_ids);
    void forget_cover(const std::string& cover_id) { forget_covers({cover_id}); }
    /// Forgets paths and failures alike, for a resync or another server.
    void forget_all();
    /// A sync ended: every kept cover is asked about once more, the changed ones fetched anew.
    void art_synced(const SyncedArt& art);

    ArtCache& cache() { return cache_; }
    const Path& art_folder() const { return cache_.folder(); }
    /// Returns once every fetch started has ended.
    void wait_for_idle() { runner_.wait_for_idle(); }

  signals:
    void cover_ready(const QString& cover_id, int size);
    /// The file at `path` now holds another image of the cover than before.
    void cover_changed(const QString& cover_id, const QString& path);

  private:
    using Key = std::pair<std::string, std::uint32_t>;

    struct Known {
        Path path;
    };

    void fetch(const Key& key, bool replaces);
    void apply_fetch(const Key& key, std::optional<Path> path, bool replaces);
    /// Fetches, or finds on disk, what was asked for while signed out.
    void ask_again();
    /// Asks about the kept covers whose turn came, a few at a time.
    void start_checks();
    void apply_check(const Key& key, Revalidation outcome);

    const Clock& clock_;
    Session& session_;
    ArtCache cache_;
    std::map<Key, Known, std::less<>> paths_;
    /// No time: a fetch runs. A time: the last fetch failed then.
    std::map<Key, std::optional<Instant>, std::less<>> requests_;
    /// Asked for while signed out, each with the count of asks when it was last asked for.
    std::map<Key, std::uint64_t, std::less<>> unasked_;
    std::uint64_t asks_ = 0;
    SyncedArt art_;
    CoverChecks checks_{cache_};
    /// Covers whose files were dropped for a changed image: the decoders may still hold the old one.
    std::set<std::string, std::less<>> forgotten_;
    /// Last, so that the fetches end before what they use goes.
    TaskRunner runner_{3};
};

}  // namespace vantor
