#pragma once

#include "app/queue_entry.hpp"
#include "bar_fixture.hpp"
#include "support/player/audio_files.hpp"
#include "support/server/standin.hpp"

#include <QTest>

#include <fmt/format.h>
#include <gtest/gtest.h>

// The listening page over the stand-in's demo library, signed in, with tracks of our own making
// on disk where a test needs to know how long they last.

namespace vantor::test {

class ListeningTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = new TempHome;
        server = new StandIn({"--demo", folder->path() / "demo", "--demo-albums", "3"});
    }
    static void TearDownTestSuite() {
        // The server goes first, since its demo library lives inside the folder.
        delete server;
        delete folder;
    }

    void SetUp() override { server->reset(); }

    /// Signs in and waits for the library; the tracks in library order.
    const TrackList& start() {
        // The returned reference points into the library's own list. Copy a track out before a
        // test installs or selects another library.
        VantorView& view = fixture.start(server->url());
        EXPECT_TRUE(fixture.wait_for([&] { return !view.library().library()->tracks.tracks.empty(); }));
        return view.library().library()->tracks.tracks;
    }

    QueueItem item_of(const Track& track) {
        return queue_item_from_entry(fixture.view->library().library()->library, track);
    }

    /// Plays these tracks from files of `seconds` each, kept on disk as if downloaded.
    void play(const std::vector<Track>& tracks, double seconds) {
        std::unordered_map<std::string, Path> files;
        std::vector<QueueItem> items;
        for (const Track& track : tracks) {
            const Path file = fixture.home / (track.id + ".flac");
            // A file already in this home is reused, so a second call with other `seconds` for the
            // same track keeps the first length. The item's own duration still comes from the
            // library.
            if (!std::filesystem::exists(file)) encode(sine(440, seconds), file);
            files.emplace(track.id, file);
            items.push_back(item_of(track));
        }
        // The files are registered before playback starts, so that the first track can already be
        // played from disk.
        fixture.view->playback().set_kept_files(std::move(files));
        fixture.view->playback().play_items(std::move(items), 0, false);
    }

    QmlView& show(int width = 1160, int height = 900) {
        window = std::make_unique<QmlView>(
            R"(
            import QtQuick
            import Vantor
            Item {
                id: root
                anchors.fill: parent
                required property VantorView view
                required property ArtLru art_cache
                ListeningPage {
                    objectName: "page"
                    anchors.fill: parent
                    view: root.view
                    art_cache: root.art_cache
                }
            }
        )",
            QVariantMap{{"view", QVariant::fromValue(fixture.view.get())},
                        {"art_cache", QVariant::fromValue(fixture.art.get())}},
            QSize(width, height));
        // The cache can be attached only now, because the window comes into being with the view
        // above.
        fixture.art->attach(window->window());
        window->settle();
        return *window;
    }

    QVariant model(const char* property) {
        return window->find("page")->property("model").value<QObject*>()->property(property);
    }
    QString text_of(const char* name) { return window->find(name)->property("text").toString(); }
    bool wait_for(const std::function<bool()>& done, int timeout_ms = 20000) {
        return fixture.wait_for(done, timeout_ms);
    }

    static inline TempHome* folder = nullptr;
    static inline StandIn* server = nullptr;
    // Members are destroyed in reverse order, so the window goes before the fixture whose view and
    // art cache its page points to. Keep this order.
    BarFixture fixture;
    std::unique_ptr<QmlView> window;
};

}  // namespace vantor::test
