#pragma once

#include "app/vantor_view.hpp"
#include "support/app/keychain.hpp"
#include "support/library/reference_library.hpp"
#include "support/manual_clock.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "target.hpp"

#include <QCoreApplication>
#include <QEventLoop>
#include <QQuickWindow>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

// What the window benchmarks share: a root over the reference library, and the figures of frames.

namespace vantor::bench {

/// The player's root over the reference library's 10,000 albums and 100,000 tracks, in a home of
/// its own, with no server and an empty keychain. Main thread; needs the application object.
struct ReferenceRoot {
    test::TempHome home;
    test::ManualClock clock;
    test::Keychain keychain;
    std::unique_ptr<VantorView> view;

    ReferenceRoot() {
        test::ensure_gui_application();
        view = std::make_unique<VantorView>(Platform{clock, std::make_shared<test::FakeAudio>(), keychain});
        test::ReferenceLibrary reference = test::make_reference_library();
        const std::size_t tracks = reference.tracks.size();
        view->library().install_albums(
            std::make_shared<const std::vector<Album>>(std::move(reference.albums)));
        view->library().install_tracks(
            std::make_shared<const std::vector<Track>>(std::move(reference.tracks)));
        while (view->library().library()->tracks.tracks.size() < tracks) QCoreApplication::processEvents();
    }
    ~ReferenceRoot() {
        if (view) view->flush_on_quit();
    }
    ReferenceRoot(const ReferenceRoot&) = delete;
    ReferenceRoot& operator=(const ReferenceRoot&) = delete;
};

inline double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// The value below which `share` of `values` lie.
inline double percentile(std::vector<double> values, double share) {
    std::ranges::sort(values);
    return values[std::min(values.size() - 1,
                           static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

/// The main thread's processor time so far, in milliseconds.
inline double main_thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// How much of one core the main thread used, in percent, while the event loop ran for `span`.
inline double main_thread_share_percent(std::chrono::milliseconds span) {
    const double cpu_before = main_thread_cpu_ms();
    const auto wall_before = std::chrono::steady_clock::now();
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
    return (main_thread_cpu_ms() - cpu_before) / milliseconds_since(wall_before) * 100;
}

/// The frames of a scroll in `window`, each measured twice: the main thread's work, as its processor
/// time from the change that the frame shows to the end of the scene graph's sync, and the whole
/// frame as it took on the clock. The shipped program renders on a thread of its own, so only the
/// first holds the main thread up; the software renderer of the benchmarks also paints on the main
/// thread, which the whole frame adds. Processor time leaves out what other programs of a busy
/// machine take.
class ScrollFrames {
  public:
    explicit ScrollFrames(QQuickWindow& window) {
        synced_ = QObject::connect(
            &window, &QQuickWindow::afterSynchronizing, &window,
            [this] { main_thread_.push_back(main_thread_cpu_ms() - started_cpu_); }, Qt::DirectConnection);
    }
    ~ScrollFrames() { QObject::disconnect(synced_); }
    ScrollFrames(const ScrollFrames&) = delete;
    ScrollFrames& operator=(const ScrollFrames&) = delete;

    void begin() {
        started_ = std::chrono::steady_clock::now();
        started_cpu_ = main_thread_cpu_ms();
    }
    /// The whole frame in milliseconds.
    double end() {
        whole_.push_back(milliseconds_since(started_));
        return whole_.back();
    }

    /// Reports the main thread's 99th percentile against `limit_ms`, with the whole frame's beside it.
    void report(benchmark::State& state, double limit_ms) const {
        at_most(state, percentile(main_thread_, 0.99), limit_ms,
                "ms of main-thread work at the 99th percentile");
        beside(state, "whole frame with the software renderer's painting, ms", percentile(whole_, 0.99));
    }

  private:
    QMetaObject::Connection synced_;
    std::chrono::steady_clock::time_point started_;
    double started_cpu_ = 0;
    std::vector<double> main_thread_;
    std::vector<double> whole_;
};

}  // namespace vantor::bench
