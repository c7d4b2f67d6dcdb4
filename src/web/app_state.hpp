#pragma once

#include "library/config.hpp"
#include "server/art/art_cache.hpp"
#include "server/art/cover_checks.hpp"
#include "server/http/streaming_client.hpp"
#include "server/nd_session.hpp"
#include "web/api/track_orders.hpp"
#include "web/auth/session_store.hpp"
#include "web/auth/throttle.hpp"
#include "web/http/places.hpp"
#include "web/library_snapshot.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

namespace vantor::web {

/// How a web sign-in checks a password against the server.
using LoginFunction = std::function<ServerResult<NdSession>(std::string_view url, std::string_view user,
                                                            std::string_view password)>;

/// The state of the web-started library sync.
struct SyncStatus {
    bool running = false;
    std::optional<std::int64_t> finished_at;
    std::optional<std::string> error;
    std::uint64_t albums = 0;
    std::uint64_t tracks = 0;
};

/// What start-up hands to the shared state.
struct AppStateInputs {
    Path home;
    Path config_file;
    Config config;
    Path state_file;
    PersistedState persisted;
    Path library_file;
    Path tracks_file;
    LoginFunction login;
    ClientTrust trust;
    /// Sign-in requests the server takes from one address in 20 s.
    std::size_t server_sign_ins_allowed = sign_ins_allowed;
};

/// The one shared state of the server. Lock order: `reload_lock` before every other lock; the
/// snapshot's lock before `star_overrides`; `sync_status` before `sync_session`. No lock is held
/// while a server call or a file load runs.
class AppState : public std::enable_shared_from_this<AppState> {
  public:
    ~AppState();

  private:
    asio::thread_pool blocking_;
    asio::thread_pool work_;
    // Before the pool, whose waiting jobs hold places until they go.
    Places cover_places_;
    asio::thread_pool covers_;
    std::atomic<bool> finishing_ = false;
    std::size_t server_sign_ins_allowed_;

  public:
    const Path config_file;
    const Path library_file;
    const Path tracks_file;
    const LoginFunction login;
    const ClientTrust trust;
    ArtCache art;
    /// Which kept covers to ask the server about since the last sync.
    CoverChecks cover_checks{art};
    /// Names the covers the art folder holds now: raised whenever a kept one is replaced, and never
    /// the same in two runs, so that a page asking for covers by it never gets an older one from the
    /// browser's cache.
    std::uint64_t cover_round() const { return cover_round_.load(); }
    void covers_replaced();
    /// The audio relay's upstream transfers, all on one thread: no time-out, since a stream lasts as
    /// long as it lasts, and no redirects.
    http::StreamingClient streams{http::Settings{
        .connect_timeout = std::chrono::seconds(10), .total_timeout = std::nullopt, .max_redirects = 0}};

    /// Every server call and file load runs here.
    asio::thread_pool& blocking() { return blocking_; }
    /// The API's own work, building replies from the library: off the connections' threads, so
    /// that no relayed stream waits behind a reply.
    asio::thread_pool& work() { return work_; }
    /// Cover downloads, on a few threads of their own: a page of covers the server is slow to send
    /// waits behind itself, and no sign-in, star or library read waits behind it.
    asio::thread_pool& covers() { return covers_; }
    static constexpr unsigned cover_threads = 6;
    /// A place among the cover downloads running or waiting for a thread, held until the download
    /// ends; none when `cover_downloads` already are, and the cover is then not had this time.
    std::optional<Places::Taken> take_cover_place() { return cover_places_.take(); }
    /// How many cover downloads hold a place now.
    std::size_t cover_places_taken() const { return cover_places_.taken(); }
    /// Pages of covers from several browsers at once, a few screens each.
    static constexpr unsigned cover_downloads = 64;
    /// Whether `finish_work` has begun: a cover download still waiting for its turn is given up.
    bool finishing() const { return finishing_.load(); }
    /// Waits for every job of the pools to end, and takes no more. A job ends by handing its
    /// result to its connection's executor: the server's context must outlive this call.
    void finish_work();

    SessionStore sessions;
    LoginThrottle throttle;
    ServerSignIns server_sign_ins{server_sign_ins_allowed_};
    TrackOrders track_orders;

    /// Re-reads config.json. True when the server or user changed, which signs the web out of the
    /// server (sessions stay). Blocks.
    Result<bool> reload_config();
    /// `reload_config` whose failure goes to standard error: serving goes on with the config in
    /// force. Blocks.
    void reload_config_or_report();
    /// Re-reads config.json when its time moved: one file-status query otherwise.
    void reload_config_if_changed();
    /// The credentials in use, after re-reading a changed config.json.
    std::optional<StoredAuth> subsonic_auth();
    /// The current library, at once; may start a refresh from changed caches, at most every 30 s.
    std::shared_ptr<const LibrarySnapshot> library();

    Config config() const;
    std::uint64_t config_generation() const { return config_generation_.load(); }
    /// Puts the credentials in use unless the server or user changed since `generation`.
    bool store_auth_unless_switched(StoredAuth auth, std::uint64_t generation);

    /// Puts in the native session of a sign-in; the one it displaces is released on the pool.
    void keep_sync_session(NdSession session);
    std::optional<NdSession> take_sync_session();
    bool has_sync_session();
    /// Releases a session off the asynchronous threads: it owns a blocking HTTP client.
    void release_session(NdSession session);

    // The library and the stars made through the API.
    std::shared_ptr<const LibrarySnapshot> current_snapshot() const;
    /// Publishes `make(current)` under the write lock.
    template <class Make>
    void change_snapshot(Make make) {
        std::unique_lock lock(snapshot_lock_);
        snapshot_ = share(make(*snapshot_));
    }
    void record_star(StarOverrides::Kind kind, const std::string& id, bool starred, std::int64_t now);
    /// A sync's new library: overrides older than its start are dropped, the others applied.
    void publish_synced(LibrarySnapshot snapshot, std::int64_t started_at);
    /// A sync that brought the library of `served` again, and wrote caches of these times. While
    /// `served` is the one published and the overrides change nothing in it, it stays, and the
    /// replies kept with it. Otherwise its copy is published as a new library would be.
    void keep_synced(const std::shared_ptr<const LibrarySnapshot>& served,
                     std::optional<FileTime> library_mtime, std::optional<FileTime> tracks_mtime,
                     std::int64_t started_at);

    std::mutex sync_status_lock;
    SyncStatus sync_status;

    /// Runs the refresh that `library()` would start, now: for tests.
    void refresh_library_task();

  private:
    explicit AppState(AppStateInputs inputs);
    /// Shares a library that is freed on a thread of its own once its last reader lets go: the
    /// records of 100,000 tracks take some 30 ms to free, which neither a publish under the write
    /// lock nor the request that happens to read the old library last should wait on.
    static std::shared_ptr<const LibrarySnapshot> share(LibrarySnapshot snapshot);
    friend std::shared_ptr<AppState> load_app_state(AppStateInputs inputs);

    std::mutex reload_lock_;
    mutable std::shared_mutex config_lock_;
    Config config_;
    std::mutex config_mtime_lock_;
    std::optional<FileTime> config_mtime_;
    std::atomic<std::uint64_t> config_generation_ = 0;

    std::shared_mutex auth_lock_;
    std::optional<StoredAuth> auth_;

    std::mutex sync_session_lock_;
    std::optional<NdSession> sync_session_;

    mutable std::shared_mutex snapshot_lock_;
    std::shared_ptr<const LibrarySnapshot> snapshot_;
    std::mutex star_overrides_lock_;
    StarOverrides star_overrides_;

    std::atomic<std::uint64_t> cover_round_;

    std::mutex refresh_lock_;
    std::chrono::steady_clock::time_point last_refresh_check_;
};

/// The shared state, with the caches loaded; blocks.
std::shared_ptr<AppState> load_app_state(AppStateInputs inputs);

/// `reload_config_or_report` on the blocking pool, for a handler that must see the config of now.
asio::awaitable<void> reload_config_on_pool(AppState& state);

/// Whether two server addresses are one: equal once every trailing "/" is gone.
bool same_server(std::string_view a, std::string_view b);

}  // namespace vantor::web
