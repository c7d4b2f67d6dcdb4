// How long the main thread is held, with the reference library, by a command, a save and the
// result of a sync: each must fit in one frame.

#include "app/appearance.hpp"
#include "app/covers.hpp"
#include "app/edits.hpp"
#include "app/library_store.hpp"
#include "app/playback.hpp"
#include "app/qt_text.hpp"
#include "app/queue_entry.hpp"
#include "app/sync.hpp"
#include "support/library/reference_library.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"
#include "target.hpp"

#include <QCoreApplication>

#include <chrono>

namespace vantor::bench {
namespace {

// At 60 frames a second a frame lasts about 16.7 ms, so 16 stays just under one. The bound is only
// reported beside the median time: a benchmark that misses it still runs to its end.
constexpr double frame_ms = 16;

/// No keychain in a benchmark.
class NoKeychain final : public PasswordStore {
  public:
    Result<std::string> password(std::string_view) override { return std::string(); }
    Result<void> store_password(std::string_view, std::string_view) override { return {}; }
};

/// The controllers over the reference library, signed in to a server that answers nothing.
struct Player {
    // Members are built in this order and destroyed in the reverse, and later ones are given
    // earlier ones: the edits, for instance, take the session, the saver, the library and the
    // notices. A new member goes below everything its initializer names.
    test::TempHome home;
    test::ManualClock clock;
    TaskRunner runner{4};
    Notices notices{clock};
    Saver saver{clock, runner, SavePaths::standard()};
    NoKeychain keychain;
    Session session{Config{"http://127.0.0.1:9", "demo"}, keychain, runner};
    Preferences preferences{Prefs{}, saver, notices};
    LibraryStore library{session, preferences, notices};
    Edits edits{session, saver, library, notices};
    PlaybackClock playback_clock{[](std::string_view) { return std::nullopt; }};
    EngineHandle engine{std::make_shared<test::FakeAudio>()};
    Playback playback{clock, notices, saver, preferences, engine, playback_clock, PlayQueue{}};
    Covers covers{clock, session, home.path()};
    Appearance appearance{preferences, playback, covers};
    Sync sync{session, saver, library, edits, playback, notices};
    test::ReferenceLibrary reference = test::make_reference_library();

    Player() {
        const SubsonicClient client{"http://127.0.0.1:9", "demo", "salt", "token"};
        session.set_subsonic_client(client);
        edits.set_subsonic_client(client);
        playback.set_subsonic_client(client);
        playback.use_library(library);
        // Copies are installed, so `reference` stays as it was made and the benchmarks can pick
        // ids and records from it by position.
        library.install_albums(std::make_shared<const std::vector<Album>>(reference.albums));
        // The loop below runs events until the library shown has tracks, so no benchmark starts on
        // an empty one. With a reference library without tracks it would never end.
        library.install_tracks(std::make_shared<const std::vector<Track>>(reference.tracks));
        while (library.library()->tracks.tracks.empty()) QCoreApplication::processEvents();
    }

    /// Runs the main thread's events until the library shown is newer than `revision`.
    void wait_for_build(std::uint64_t revision) const {
        while (library.revision() == revision) QCoreApplication::processEvents();
    }
};

// The benchmarks here share this one player, made at the first call, so what one of them changes
// is still there for the next.
Player& player() {
    // Qt refers to argc and argv for as long as the application lives, so they are static like it.
    static int argc = 1;
    static char name[] = "app_bench";
    static char* argv[] = {name, nullptr};
    // Comes before the player, whose constructor already runs events, and is therefore destroyed
    // after it.
    static QCoreApplication application(argc, argv);
    static Player made;
    return made;
}

// Times the call of `work` alone by the wall clock and hands the seconds over itself, so a
// benchmark using it must be registered with UseManualTime. What `work` leaves to other threads
// counts only as far as the call waits for it, and no events are run between iterations.
template <class Work>
void time_main_thread(benchmark::State& state, Work&& work) {
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        work();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    target_ms(state, frame_ms);
}

void StarATrack(benchmark::State& state) {
    Player& p = player();
    const QString id = qt(p.reference.tracks[5000].id.view());
    time_main_thread(state, [&] { p.edits.toggle_track_favourite(id); });
}
BENCHMARK(StarATrack)->UseManualTime()->Unit(benchmark::kMillisecond);

void PlayAThousandTracks(benchmark::State& state) {
    Player& p = player();
    // The items are converted before the timing starts, so the figure is that of `play_items`
    // alone.
    std::vector<QueueItem> items;
    for (std::size_t i = 0; i < 1000; ++i) {
        items.push_back(queue_item_from_entry(p.library.library()->library, p.reference.tracks[i]));
    }
    time_main_thread(state, [&] { p.playback.play_items(items, 0, true); });
}
BENCHMARK(PlayAThousandTracks)->UseManualTime()->Unit(benchmark::kMillisecond);

void SaveTheTracksCache(benchmark::State& state) {
    Player& p = player();
    time_main_thread(state, [&] {
        p.saver.arm(Debounced::Tracks);
        // The manual clock jumps a second between arming and firing, so the save falls due without
        // a real wait.
        p.clock.advance(std::chrono::seconds(1));
        p.saver.fire_due_saves();
    });
    // Tasks the saves left on the runner finish here, untimed, so they don't compete with the next
    // benchmark.
    p.runner.wait_for_idle();
}
BENCHMARK(SaveTheTracksCache)->UseManualTime()->Unit(benchmark::kMillisecond);

void ApplyATrackSync(benchmark::State& state) {
    Player& p = player();
    for (auto _ : state) {
        state.PauseTiming();
        // The call takes the vector by move, so each iteration needs a fresh copy, made outside
        // the timed span.
        std::vector<Track> tracks = p.reference.tracks;
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        // With edits pending and a save asked for meanwhile, the stage does all it can.
        p.sync.apply_track_sync(p.saver.tracks_generation() - 1, {}, std::optional(std::move(tracks)));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        state.PauseTiming();
        // The loop ends only when the revision moves on from this one, so the new library must
        // come from the events run there and not from within the call above.
        const auto revision = p.library.revision();
        while (p.library.revision() == revision) QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    target_ms(state, frame_ms);
}
// The count is fixed because only the short call is timed while each iteration also waits for a
// whole build. At 1 ms a call, a minimum time of 0.1 s would otherwise ask for about 100 builds.
BENCHMARK(ApplyATrackSync)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void ApplyAnAlbumSync(benchmark::State& state) {
    Player& p = player();
    for (auto _ : state) {
        state.PauseTiming();
        LibrarySyncOutcome::Synced synced{
            .albums = p.reference.albums,
            .client = {"http://127.0.0.1:9", "demo", "salt", "token"},
            .playlists = {},
            .session = NdSession{.base_url = "http://127.0.0.1:9", .client = http::Client(http::Settings{})}};
        LibrarySyncOutcome outcome{std::move(synced)};
        // Read before the call, so the wait below ends whether the library changes within the call
        // or by a later event.
        const auto revision = p.library.revision();
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        // As in the track sync, a generation one behind the current one makes it look as if a save
        // was asked for since the sync began.
        p.sync.apply_library_sync(p.saver.library_generation() - 1, {}, std::move(outcome));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        state.PauseTiming();
        p.wait_for_build(revision);
        // Cancelled once the build is shown, so that nothing of this sync runs on into the next
        // iteration.
        p.sync.cancel_library_sync();
        state.ResumeTiming();
    }
    target_ms(state, frame_ms);
}
BENCHMARK(ApplyAnAlbumSync)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void ChooseALibrary(benchmark::State& state) {
    Player& p = player();
    bool one = true;
    for (auto _ : state) {
        const auto revision = p.library.revision();
        const auto started = std::chrono::steady_clock::now();
        p.library.select_library(one, 2);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        state.PauseTiming();
        p.wait_for_build(revision);
        // Each iteration asks for the opposite of the one before, so there is a change to build
        // and the wait for a newer revision can end.
        one = !one;
        state.ResumeTiming();
    }
    target_ms(state, frame_ms);
}
// The count must be even. Six calls go true, false, true, false, true, false, so a repetition,
// which starts with true again, still changes the choice; after five it would ask for the one
// already made.
BENCHMARK(ChooseALibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

void AskForAnAlbumsTracksEveryFrame(benchmark::State& state) {
    Player& p = player();
    const std::string album = p.reference.albums[700].id;
    time_main_thread(state, [&] {
        p.library.ensure_album_tracks(album);
        benchmark::DoNotOptimize(p.library.album_tracks(album));
    });
}
BENCHMARK(AskForAnAlbumsTracksEveryFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void PlayAnAlbum(benchmark::State& state) {
    Player& p = player();
    const std::string album = p.reference.albums[900].id;
    time_main_thread(state, [&] { p.playback.play_album(album, 0, false); });
}
BENCHMARK(PlayAnAlbum)->UseManualTime()->Unit(benchmark::kMillisecond);

void PlaySimilarTracks(benchmark::State& state) {
    Player& p = player();
    const Track& seed = p.reference.tracks[12345];
    // A track without an album passes an empty album id. Both strings are made inside the timed
    // call.
    time_main_thread(
        state, [&] { p.playback.play_similar(std::string(seed.id.view()), seed.albumId.value_or("")); });
}
BENCHMARK(PlaySimilarTracks)->UseManualTime()->Unit(benchmark::kMillisecond);

void PlayARandomAlbum(benchmark::State& state) {
    Player& p = player();
    time_main_thread(state, [&] { p.playback.surprise_album(true); });
}
BENCHMARK(PlayARandomAlbum)->UseManualTime()->Unit(benchmark::kMillisecond);

void PreviewAndKeep(benchmark::State& state) {
    Player& p = player();
    const QueueItem item = queue_item_from_entry(p.library.library()->library, p.reference.tracks[777]);
    // Start and end are timed as a pair, so that each iteration begins with no preview running.
    time_main_thread(state, [&] {
        p.playback.start_preview(item);
        p.playback.end_preview(true);
    });
}
BENCHMARK(PreviewAndKeep)->UseManualTime()->Unit(benchmark::kMillisecond);

void RateAnAlbumAndSaveTheLibrary(benchmark::State& state) {
    Player& p = player();
    const QString album = QString::fromStdString(p.reference.albums[321].id);
    int rating = 1;
    time_main_thread(state, [&] {
        p.edits.set_album_rating(album, rating);
        // Goes 1, 2, 3, 4, 5 and back to 1, since 5 % 5 + 1 is 1. Two calls in a row never give
        // the same rating, so none repeats the last.
        rating = rating % 5 + 1;
    });
    // First the tasks finish, then the events they may have posted to the main thread are run; the
    // other way round, those would be left for the next benchmark.
    p.runner.wait_for_idle();
    QCoreApplication::processEvents();
}
BENCHMARK(RateAnAlbumAndSaveTheLibrary)->UseManualTime()->Unit(benchmark::kMillisecond);

void PreviewASchemeAndEndIt(benchmark::State& state) {
    Player& p = player();
    time_main_thread(state, [&] {
        p.appearance.preview_scheme(static_cast<int>(ColorScheme::Nord));
        // A scheme of -1 ends the preview, so the next iteration previews from the same state
        // again.
        p.appearance.preview_scheme(-1);
    });
}
BENCHMARK(PreviewASchemeAndEndIt)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantor::bench
