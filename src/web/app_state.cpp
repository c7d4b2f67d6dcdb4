/*
 * Holds what the requests share: the configuration, the Subsonic credentials, the sync session,
 * the star overrides and the library snapshot being served. Readers take a shared pointer to the
 * snapshot and keep it as long as they need, while refreshes, syncs and stars put another in its
 * place. A change of server or user raises the configuration generation, by which work begun
 * earlier can tell that it is out of date. Where the snapshot lock and the star override lock are
 * both held here, the snapshot lock is taken first; new code must keep that order to avoid a
 * deadlock.
 */
#include "web/app_state.hpp"

#include "base/log.hpp"
#include "base/memory.hpp"
#include "base/text.hpp"
#include "base/url.hpp"
#include "web/http/blocking.hpp"

#include <boost/asio/post.hpp>

#include <thread>

namespace vantor::web {

namespace {

// The shortest time between two looks at the cache files prompted by `library()`.
constexpr auto refresh_interval = std::chrono::seconds(30);

/// One for the whole process, so that it outlives every state and every library a caller still
/// holds; a library still waiting at the exit is freed as the thread is joined.
asio::thread_pool& releasing_thread() {
    static asio::thread_pool thread(1);
    return thread;
}

}  // namespace

// The deleter only posts the snapshot to the releasing thread, so a request that happens to drop
// the last reference does not pay for freeing a whole library. The reset comes before
// `return_free_memory()`, since until then the memory is still in use.
std::shared_ptr<const LibrarySnapshot> AppState::share(LibrarySnapshot snapshot) {
    return {new LibrarySnapshot(std::move(snapshot)), [](const LibrarySnapshot* last) {
                asio::post(releasing_thread(),
                           [owned = std::unique_ptr<const LibrarySnapshot>(last)]() mutable {
                               owned.reset();
                               return_free_memory();
                           });
            }};
}

bool same_server(std::string_view a, std::string_view b) {
    return trim_end(a, '/') == trim_end(b, '/');
}

/// Whether credentials stored for `stored` are the configured server's: the same address, or the
/// https one on the same host that the server moved a sign-in at the configured http one to.
bool stored_for_server(std::string_view stored, std::string_view configured) {
    if (same_server(stored, configured)) return true;
    const auto from = Url::parse(configured);
    const auto to = Url::parse(stored);
    // Only the step from http to https is accepted: credentials stored for an http address do not
    // match a configured https one. An address that fails to parse matches nothing here.
    return from && to && from->scheme == "http" && to->scheme == "https" && from->host == to->host;
}

// `hardware_concurrency()` may return 0, so both pools have a floor: 8 blocking threads and 2
// workers. With 16 hardware threads they get 32 and 16. The body reads `config_`, because
// `inputs.config` has been moved from by then.
AppState::AppState(AppStateInputs inputs)
    : blocking_(std::max(8U, 2 * std::thread::hardware_concurrency())),
      work_(std::max(2U, std::thread::hardware_concurrency())),
      cover_places_(cover_downloads),
      covers_(cover_threads),
      server_sign_ins_allowed_(inputs.server_sign_ins_allowed),
      config_file(std::move(inputs.config_file)),
      library_file(std::move(inputs.library_file)),
      tracks_file(std::move(inputs.tracks_file)),
      login(std::move(inputs.login)),
      trust(inputs.trust),
      art(inputs.home),
      sessions(std::move(inputs.state_file), std::move(inputs.persisted)),
      config_(std::move(inputs.config)),
      cover_round_(static_cast<std::uint64_t>(unix_now())) {
    // Credentials for another server or user are dropped at once; the sessions stay.
    const auto stored = sessions.read([](const PersistedState& state) { return state.subsonic; });
    if (stored) {
        if (stored_for_server(stored->base_url, config_.server_url) && stored->username == config_.username) {
            auth_ = stored;
        } else {
            sessions.forget_account();
        }
    }
    snapshot_ = share(load_library_caches(library_file, tracks_file));
    last_refresh_check_ = std::chrono::steady_clock::now();
}

// Runs while the members still exist, so jobs that hold a plain reference to the state, as the
// star job does, end before what they use is destroyed.
AppState::~AppState() {
    finish_work();
}

// The round must rise with each call, even within one second or after the clock was set back: from
// 1000 it goes to 1001 when the clock says 995, and to 1200 when it says 1200. A failed exchange
// reloads `round`, so the next attempt counts from the newer value.
void AppState::covers_replaced() {
    const auto now = static_cast<std::uint64_t>(unix_now());
    std::uint64_t round = cover_round_.load();
    while (!cover_round_.compare_exchange_weak(round, std::max(round + 1, now))) {
    }
}

void AppState::finish_work() {
    finishing_ = true;
    covers_.join();
    work_.join();
    blocking_.join();
}

std::shared_ptr<AppState> load_app_state(AppStateInputs inputs) {
    std::shared_ptr<AppState> state(new AppState(std::move(inputs)));
    // This first load also notes the time of the file, against which later checks compare.
    state->reload_config_or_report();
    return state;
}

void AppState::reload_config_or_report() {
    if (const auto reloaded = reload_config(); !reloaded) {
        log_line("vantor-web", fmt::format("config reload failed: {}", reloaded.error()));
    }
}

asio::awaitable<void> reload_config_on_pool(AppState& state) {
    auto reload = [&state] {
        state.reload_config_or_report();
        return 0;
    };
    const auto reloaded = co_await on_pool(state.blocking(), std::move(reload));
    if (!reloaded) log_line("vantor-web", "config reload task failed");
}

Config AppState::config() const {
    std::shared_lock lock(config_lock_);
    return config_;
}

// Returns true only when the server or the user changed. A missing file keeps the configuration in
// use and is no error. `reload_lock_` lets one reload run at a time, while the narrower locks are
// held just for each step, so readers do not wait for the file.
Result<bool> AppState::reload_config() {
    std::lock_guard reload(reload_lock_);
    std::error_code status_error;
    if (!std::filesystem::exists(config_file, status_error)) {
        std::lock_guard lock(config_mtime_lock_);
        config_mtime_.reset();
        return false;
    }
    // Read before the contents: if the file is written in between, the older time is kept, and the
    // next check sees a difference and loads it again.
    const auto mtime = file_time(config_file);
    auto loaded = load_config(config_file);
    if (!loaded) return fail_with(loaded.error());
    bool changed = false;
    {
        std::unique_lock lock(config_lock_);
        // Addresses that differ only in a trailing slash count as the same server, so such an edit
        // does not sign anyone out.
        if (!same_server(loaded->server_url, config_.server_url) || loaded->username != config_.username) {
            config_ = std::move(*loaded);
            changed = true;
        }
    }
    {
        std::lock_guard lock(config_mtime_lock_);
        config_mtime_ = mtime;
    }
    if (!changed) return false;
    // Another server or user: nothing of the old account may reach the new one's library.
    config_generation_.fetch_add(1);
    sessions.forget_account();
    {
        std::unique_lock lock(auth_lock_);
        auth_.reset();
    }
    if (auto session = take_sync_session()) release_session(std::move(*session));
    {
        std::lock_guard lock(star_overrides_lock_);
        star_overrides_ = {};
    }
    return true;
}

// Looks at the file first, so that an account the configuration has just dropped is not used for
// one more call.
std::optional<StoredAuth> AppState::subsonic_auth() {
    reload_config_if_changed();
    std::shared_lock lock(auth_lock_);
    return auth_;
}

void AppState::reload_config_if_changed() {
    const auto mtime = file_time(config_file);
    bool stale = false;
    {
        std::lock_guard lock(config_mtime_lock_);
        // Any difference counts, not just a later time, so a file replaced by an older copy is
        // read too.
        stale = mtime != config_mtime_;
    }
    if (stale) reload_config_or_report();
}

bool AppState::store_auth_unless_switched(StoredAuth auth, std::uint64_t generation) {
    std::unique_lock lock(auth_lock_);
    // The switch raises the generation before it clears `auth_` under this lock.
    if (config_generation_.load() != generation) return false;
    auth_ = std::move(auth);
    return true;
}

void AppState::keep_sync_session(NdSession session) {
    std::optional<NdSession> displaced;
    {
        std::lock_guard lock(sync_session_lock_);
        // The session displaced is only moved out under the lock and released after it.
        displaced = std::exchange(sync_session_, std::move(session));
    }
    if (displaced) release_session(std::move(*displaced));
}

// Leaves the slot empty, so two callers cannot both get the same session. Whoever takes it must
// keep or release it.
std::optional<NdSession> AppState::take_sync_session() {
    std::lock_guard lock(sync_session_lock_);
    return std::exchange(sync_session_, std::nullopt);
}

bool AppState::has_sync_session() {
    std::lock_guard lock(sync_session_lock_);
    return sync_session_.has_value();
}

// The session is destroyed on the blocking pool and not in the caller, which may be a coroutine.
void AppState::release_session(NdSession session) {
    asio::post(blocking_,
               [session = std::make_shared<NdSession>(std::move(session))]() mutable { session.reset(); });
}

std::shared_ptr<const LibrarySnapshot> AppState::current_snapshot() const {
    std::shared_lock lock(snapshot_lock_);
    return snapshot_;
}

// Does not wait for a refresh: it returns what is served now, and a newer library reaches later
// requests.
std::shared_ptr<const LibrarySnapshot> AppState::library() {
    bool refresh = false;
    {
        std::lock_guard lock(refresh_lock_);
        const auto now = std::chrono::steady_clock::now();
        if (now - last_refresh_check_ >= refresh_interval) {
            // Set under the lock, so of several requests arriving together only one posts the
            // refresh.
            last_refresh_check_ = now;
            refresh = true;
        }
    }
    if (refresh) {
        // A weak pointer, so a queued refresh does not by itself keep the state alive.
        asio::post(blocking_, [weak = weak_from_this()] {
            if (const auto self = weak.lock()) self->refresh_library_task();
        });
    }
    return current_snapshot();
}

void AppState::refresh_library_task() {
    reload_config_or_report();
    std::shared_ptr<const LibrarySnapshot> base;
    std::optional<FileTime> library_mtime;
    std::optional<FileTime> tracks_mtime;
    {
        std::shared_lock lock(snapshot_lock_);
        base = snapshot_;
        // The times are copied under the lock because `keep_synced` can change them on a snapshot
        // already served.
        library_mtime = base->library_mtime;
        tracks_mtime = base->tracks_mtime;
    }
    if (file_time(library_file) == library_mtime && file_time(tracks_file) == tracks_mtime) return;
    // Loaded without the lock, so requests go on reading the old library; hence the second
    // comparison once the lock is held.
    LibrarySnapshot loaded = load_library_caches(library_file, tracks_file);
    std::unique_lock lock(snapshot_lock_);
    // A snapshot published meanwhile, by a sync or a star, is newer than what this refresh read;
    // and a sync that kept the one served has moved its times to the caches this one read.
    if (snapshot_ != base ||
        (loaded.library_mtime == base->library_mtime && loaded.tracks_mtime == base->tracks_mtime))
        return;
    std::lock_guard overrides(star_overrides_lock_);
    snapshot_ = share(apply_star_overrides(star_overrides_, std::move(loaded), unix_now()));
}

void AppState::record_star(StarOverrides::Kind kind, const std::string& id, bool starred, std::int64_t now) {
    std::lock_guard lock(star_overrides_lock_);
    star_overrides_.record(kind, id, starred, now);
}

// A star recorded before the sync began is taken to be in what it fetched, so its override goes.
// With a start at 1000, one recorded at 990 is dropped, while one from 1005 may have missed the
// listing and is applied again.
void AppState::publish_synced(LibrarySnapshot snapshot, std::int64_t started_at) {
    std::unique_lock lock(snapshot_lock_);
    std::lock_guard overrides(star_overrides_lock_);
    star_overrides_.drop_recorded_before(started_at);
    snapshot_ = share(apply_star_overrides(star_overrides_, std::move(snapshot), unix_now()));
}

void AppState::keep_synced(const std::shared_ptr<const LibrarySnapshot>& served,
                           std::optional<FileTime> library_mtime, std::optional<FileTime> tracks_mtime,
                           std::int64_t started_at) {
    std::unique_lock lock(snapshot_lock_);
    std::lock_guard overrides(star_overrides_lock_);
    star_overrides_.drop_recorded_before(started_at);
    const std::int64_t now = unix_now();
    // Only the times are updated when the library compared is still the one served and the
    // overrides allow it, so the pointer stays the same and whatever is tied to it remains usable.
    if (snapshot_ == served && prune_star_overrides(star_overrides_, *served, now)) {
        served->library_mtime = library_mtime;
        served->tracks_mtime = tracks_mtime;
        return;
    }
    // A star or a reload was published after the sync compared, or a star is on its way: what the
    // sync would have built is `served` once more, and it goes the way of a new library.
    LibrarySnapshot same = *served;
    // Set on the copy before it is shared, so no reader sees the new snapshot with old times.
    same.library_mtime = library_mtime;
    same.tracks_mtime = tracks_mtime;
    snapshot_ = share(apply_star_overrides(star_overrides_, std::move(same), now));
}

}  // namespace vantor::web
