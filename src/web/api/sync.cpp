#include "base/files.hpp"
#include "base/log.hpp"
#include "base/memory.hpp"
#include "library/cache_files.hpp"
#include "server/library_sync.hpp"
#include "web/api/records.hpp"
#include "web/api/routes.hpp"
#include "web/http/blocking.hpp"
#include "web/media/media.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

namespace vantor::web {

namespace {

std::string write_sync_status(const SyncStatus& status, bool sign_in, std::uint64_t covers) {
    json::Writer out;
    out.begin_object();
    json::write_member(out, "running", status.running);
    json::write_member(out, "error", status.error);
    json::write_member(out, "finished_at", status.finished_at);
    json::write_member(out, "albums", status.albums);
    json::write_member(out, "tracks", status.tracks);
    json::write_member(out, "sign_in", sign_in);
    json::write_member(out, "covers", covers);
    out.end_object();
    return std::move(out).text();
}

/// What the sync job hands back with its session.
struct SyncJob {
    std::optional<NdSession> session;
    /// None: the work itself crashed.
    std::optional<ServerResult<std::uint64_t>> outcome;
    bool switched = false;
    /// The library built from what the sync brought, or the one served when it brought that again.
    std::optional<LibrarySnapshot> snapshot;
    std::shared_ptr<const LibrarySnapshot> served;
    std::optional<FileTime> library_mtime;
    std::optional<FileTime> tracks_mtime;
    std::uint64_t albums = 0;
    std::uint64_t tracks = 0;
};

/// Fetches both listings, then, only while the server is still the one the sync began with, writes
/// the caches and builds the library from them: a sync outlived by a server switch writes nothing.
SyncJob sync_library_for_web(AppState& state, NdSession session, std::uint64_t generation) {
    SyncJob job;
    try {
        const CancelFlag never;
        ArtStamps art;
        CoverCheck check = CoverCheck::ByBytes;
        std::uint32_t round = 0;
        auto albums = fetch_library_albums(session, never, &art, &check, &round);
        if (!albums) {
            job.outcome = fail_with(albums.error());
        } else {
            auto tracks = fetch_library_tracks(session, never);
            if (!tracks) {
                job.outcome = fail_with(tracks.error());
            } else {
                state.reload_config_or_report();
                if (state.config_generation() != generation) {
                    job.switched = true;
                } else {
                    // A cache that holds what the sync brought is left as it is: its time then
                    // tells this program's refresh and the desktop alike that nothing changed.
                    write_cache_unless_cancelled(state.library_file, library_cache_text(**albums),
                                                 "library cache", never);
                    write_cache_unless_cancelled(state.tracks_file, tracks_cache_text(**tracks),
                                                 "track cache", never);
                    // Covers kept of albums whose records changed are asked for again.
                    const Path stamps = state.library_file.parent_path() / "art-stamps.json";
                    const ArtStamps before = read_art_stamps(stamps);
                    if (const auto changed = changed_art(before, art); !changed.empty()) {
                        state.art.forget_keys(changed);
                        state.covers_replaced();
                    }
                    if (before != art) {
                        if (auto written = write_art_stamps(stamps, art); !written)
                            log_error("couldn't write {}: {}", path_text(stamps), written.error());
                    }
                    // A folder image put in or replaced changes no record of a released server:
                    // the covers the pages showed last are asked about before the sync ends, so
                    // that the pages it refreshes show what the server sends.
                    SyncedArt synced_art = vouched_art(art, check);
                    synced_art.round = round;
                    state.art.set_round(round);
                    check_shown_covers(state, session.subsonic_client(), synced_art,
                                       state.cover_checks.synced(synced_art));
                    job.albums = (*albums)->size();
                    job.tracks = (*tracks)->size();
                    job.library_mtime = file_time(state.library_file);
                    job.tracks_mtime = file_time(state.tracks_file);
                    // A sync of an unchanged library keeps the one served, and the replies made from
                    // it: its twin would take a second to build, and would start with none. What the
                    // sync read is freed here all the same, on the pool, as this job ends.
                    if (auto served = state.current_snapshot(); holds_library(*served, **albums, **tracks)) {
                        job.served = std::move(served);
                    } else {
                        job.snapshot = build_library_snapshot(std::move(**albums), std::move(**tracks));
                        job.snapshot->library_mtime = job.library_mtime;
                        job.snapshot->tracks_mtime = job.tracks_mtime;
                    }
                    job.outcome = job.albums;
                }
            }
        }
    } catch (...) {
        job.outcome.reset();
    }
    job.session = std::move(session);
    return job;
}

asio::awaitable<void> sync_task(std::shared_ptr<AppState> state, NdSession session,
                                std::uint64_t generation) {
    const std::int64_t started = unix_now();
    // The state is held by this coroutine, so the job never drops the last reference on the pool.
    auto run = [self = state.get(), session = std::move(session), generation]() mutable {
        return sync_library_for_web(*self, std::move(session), generation);
    };
    auto job = co_await on_pool(state->blocking(), std::move(run));
    std::string failure;
    if (!job) {
        failure = "sync failed unexpectedly";
    } else if (job->switched || state->config_generation() != generation) {
        state->release_session(std::move(*job->session));
        failure = "server changed during sync";
    } else {
        const bool rejected =
            job->outcome && !*job->outcome && job->outcome->error().kind == ServerError::SignInRejected;
        if (rejected) {
            state->release_session(std::move(*job->session));
        } else {
            state->keep_sync_session(std::move(*job->session));
        }
        if (!job->outcome) {
            failure = "sync failed unexpectedly";
        } else if (rejected) {
            failure = "sign in again to sync";
        } else if (!*job->outcome) {
            // Only a call that got no answer of the server's own was out of reach.
            const ServerError& error = job->outcome->error();
            failure = server_unreached(error) ? "couldn't reach Navidrome"
                                              : fmt::format("sync failed: {}", error.told());
        }
    }
    {
        std::lock_guard lock(state->sync_status_lock);
        SyncStatus& status = state->sync_status;
        if (failure.empty()) {
            if (job->served) {
                state->keep_synced(job->served, job->library_mtime, job->tracks_mtime, started);
            } else {
                state->publish_synced(std::move(*job->snapshot), started);
            }
            status.albums = job->albums;
            status.tracks = job->tracks;
        } else {
            status.error = failure;
        }
        status.finished_at = unix_now();
        status.running = false;
    }
    // The pages; the library that this one replaced is freed on a thread of its own.
    job.reset();
    co_await on_pool(state->blocking(), [] {
        return_free_memory();
        return true;
    });
}

}  // namespace

asio::awaitable<Response> api_sync_start(AppState& state) {
    co_await reload_config_on_pool(state);
    const std::uint64_t generation = state.config_generation();
    std::optional<NdSession> session;
    {
        std::lock_guard lock(state.sync_status_lock);
        if (state.sync_status.running) co_return error_response(409, "sync already running");
        session = state.take_sync_session();
        if (!session) co_return error_response(409, "sign in again to sync");
        state.sync_status.running = true;
        state.sync_status.error.reset();
    }
    const auto executor = co_await asio::this_coro::executor;
    asio::co_spawn(executor, sync_task(state.shared_from_this(), std::move(*session), generation),
                   asio::detached);
    std::lock_guard lock(state.sync_status_lock);
    co_return json_response(write_sync_status(state.sync_status, false, state.cover_round()), 202);
}

Response api_sync_status(AppState& state) {
    std::lock_guard lock(state.sync_status_lock);
    const bool sign_in = !state.sync_status.running && !state.has_sync_session();
    return json_response(write_sync_status(state.sync_status, sign_in, state.cover_round()));
}

}  // namespace vantor::web
