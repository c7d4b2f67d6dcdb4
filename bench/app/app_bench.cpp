// How long the main thread is held, with the reference library, by a command, a save and the
// result of a sync: each must fit in one frame.

#include "app/edits.hpp"
#include "app/library_store.hpp"
#include "app/playback.hpp"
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

constexpr double frame_ms = 16;

/// No keychain in a benchmark.
class NoKeychain final : public PasswordStore {
  public:
    Result<std::string> password(std::string_view) override { return std::string(); }
    Result<void> store_password(std::string_view, std::string_view) override { return {}; }
};

/// The controllers over the reference library, signed in to a server that answers nothing.
struct Player {
    test::TempHome home;
    test::ManualClock clock;
    TaskRunner runner{4};
    Notices notices{clock};
    Saver saver{clock, runner, SavePaths::standard()};
    NoKeychain keychain;
    Session session{Config{"http://127.0.0.1:9", "demo"}, keychain, runner};
    Preferences preferences{Prefs{}, saver, notices};
    LibraryStore library;
    Edits edits{session, saver, library, notices};
    PlaybackClock playback_clock{[](std::string_view) { return std::nullopt; }};
    EngineHandle engine{std::make_shared<test::FakeAudio>()};
    Playback playback{clock, notices, saver, preferences, engine, playback_clock, PlayQueue{}};
    Sync sync{session, saver, library, edits, playback, notices};
    test::ReferenceLibrary reference = test::make_reference_library();

    Player() {
        const SubsonicClient client{"http://127.0.0.1:9", "demo", "salt", "token"};
        edits.set_subsonic_client(client);
        playback.set_subsonic_client(client);
        library.install_albums(std::make_shared<const std::vector<Album>>(reference.albums));
        library.install_tracks(std::make_shared<const std::vector<Track>>(reference.tracks));
        while (library.library()->tracks.tracks.empty()) QCoreApplication::processEvents();
    }
};

Player& player() {
    static int argc = 1;
    static char name[] = "app_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static Player made;
    return made;
}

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
    const QString id = QString::fromStdString(p.reference.tracks[5000].id);
    time_main_thread(state, [&] { p.edits.toggle_track_favourite(id); });
}
BENCHMARK(StarATrack)->UseManualTime()->Unit(benchmark::kMillisecond);

void PlayAThousandTracks(benchmark::State& state) {
    Player& p = player();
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
        p.clock.advance(std::chrono::seconds(1));
        p.saver.fire_due_saves();
    });
    p.runner.wait_for_idle();
}
BENCHMARK(SaveTheTracksCache)->UseManualTime()->Unit(benchmark::kMillisecond);

void ApplyATrackSync(benchmark::State& state) {
    Player& p = player();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Track> tracks = p.reference.tracks;
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        // With edits pending and a save asked for meanwhile, the stage does all it can.
        p.sync.apply_track_sync(p.saver.tracks_generation() - 1, {}, std::optional(std::move(tracks)));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        state.PauseTiming();
        const auto revision = p.library.revision();
        while (p.library.revision() == revision) QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    target_ms(state, frame_ms);
}
BENCHMARK(ApplyATrackSync)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vantor::bench
