#include "app/queue_entry.hpp"
#include "app/vantor_view.hpp"
#include "library/config.hpp"
#include "player/queue/saved_queue.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/audio_files.hpp"
#include "support/player/fake_audio.hpp"
#include "support/server/standin.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "ui/kit/artist_links.hpp"
#include "ui/queue/queue_drawer_model.hpp"

#include <QGuiApplication>
#include <QTest>

#include <gmock/gmock.h>

#include <thread>
#include <tuple>

// The queue drawer in the whole window over the stand-in's library, with music of our own making
// kept on disk and a sound card that records what it plays.

namespace vantor::test {
namespace {

using namespace std::chrono_literals;

/// Pulls the fake device at about real time and keeps channel 0 of what it played.
class RecordingCard {
  public:
    // The thread starts inside the constructor and uses the device until the destructor joins it,
    // so the device has to outlive the card.
    explicit RecordingCard(FakeAudio& device)
        : thread_([this, &device] {
              while (!stop_.load()) {
                  // At 48000 frames a second, 256 frames last about 5.3 ms, close to the pause
                  // below.
                  const std::vector<float> out = device.render(256);
                  // With a channel count of 0 the loop below would step by 0 and not end.
                  const std::uint32_t channels = std::max<std::uint32_t>(device.format().channels, 1);
                  {
                      // Held for the append alone, so that a reader doesn't wait through rendering
                      // or the pause.
                      const std::lock_guard lock(mutex_);
                      for (std::size_t i = 0; i < out.size(); i += channels) heard_.push_back(out[i]);
                  }
                  std::this_thread::sleep_for(5ms);
              }
          }) {}
    ~RecordingCard() {
        // The flag comes before the join, or the loop would run on and the join would wait for
        // good.
        stop_ = true;
        thread_.join();
    }
    // The thread holds a pointer to this very object, so a copy could not take over the recording.
    RecordingCard(const RecordingCard&) = delete;
    RecordingCard& operator=(const RecordingCard&) = delete;

    // Hands out a copy, because the thread may grow and move the buffer as soon as the lock is
    // released.
    std::vector<float> heard() const {
        const std::lock_guard lock(mutex_);
        return heard_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<float> heard_;
    std::atomic<bool> stop_{false};
    // Declared last: members are built in order, and the thread uses the mutex, the buffer and the
    // flag from its first pass.
    std::thread thread_;
};

// Wraps the window's content and adds a tile to drag from. A test sets the dragged album or track
// on the top item, and the bindings carry it to the drag. The ghost jumps to the pointer on press
// and is dropped by hand on release. The tile's high z keeps it above the page, where it can be
// pressed.
const QByteArray window_qml = R"(
    import QtQuick
    import Vantor
    Item {
        id: top
        required property VantorView view
        property string dragged_album
        property string dragged_track
        width: 1160
        height: 760
        Main { anchors.fill: parent; view: top.view }
        // An album tile of a library page, as far as a drag goes.
        Rectangle {
            objectName: "album-source"
            x: 320; y: 300; width: 90; height: 40; z: 1000
            MouseArea {
                id: source_area
                anchors.fill: parent
                drag.target: ghost
                preventStealing: true
                onPressed: mouse => { ghost.x = mouse.x; ghost.y = mouse.y }
                onReleased: ghost.Drag.drop()
            }
            LibraryDrag {
                id: ghost
                album_id: top.dragged_album
                track_id: top.dragged_track
                source_area: source_area
                label: "\u25c9 album"
            }
        }
    }
)";

class QueueDrawer : public testing::Test {
  protected:
    static void SetUpTestSuite() { server = new StandIn(); }
    static void TearDownTestSuite() { delete server; }

    void SetUp() override {
        ensure_gui_application();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // The view isn't given the server's address directly, so the configuration has to be on
        // disk before the view is built.
        ASSERT_TRUE(save_config(config_path(), Config{server->url(), "demo"}));
        view = std::make_unique<VantorView>(Platform{clock, device, keychain});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !view->library().library()->tracks.tracks.empty(); }, 20000));
        window = std::make_unique<QmlView>(window_qml, QVariantMap{{"view", QVariant::fromValue(view.get())}},
                                           QSize(1160, 760));
        view->navigator().toggle_queue();
        window->settle();
    }

    // The window goes first because its QML holds a plain pointer to the view. The view then has
    // to be alive for the flush.
    void TearDown() override {
        window.reset();
        view->flush_on_quit();
        view.reset();
    }

    /// The library's first tracks as queue entries, each kept on disk as a sine of its own pitch and length.
    std::vector<QueueItem> kept_tracks(const std::vector<std::pair<double, double>>& pitches_and_seconds) {
        const auto library = view->library().library();
        std::vector<QueueItem> items;
        std::unordered_map<std::string, Path> kept;
        for (std::size_t i = 0; i < pitches_and_seconds.size(); ++i) {
            // Throws if the library has fewer tracks than the test asks for. A first pair of {440,
            // 4.0} gives the first track kept0.flac, four seconds at 440 Hz.
            const Track& track = library->tracks.tracks.at(i);
            const Path path = home / fmt::format("kept{}.flac", i);
            encode(sine(pitches_and_seconds[i].first, pitches_and_seconds[i].second), path);
            kept.emplace(track.id, path);
            items.push_back(queue_item_from_entry(library->library, track));
        }
        // Registered before the entries are returned, so a caller can play them straight away.
        view->playback().set_kept_files(std::move(kept));
        return items;
    }

    // Each poll moves the clock on by 33 ms and ticks the view before it looks at the condition.
    // The timeout is in real time, so the manual clock may run faster or slower than the sound
    // does.
    bool tick_until(const std::function<bool()>& done, int timeout_ms = 15000) {
        return QTest::qWaitFor(
            [&] {
                clock.advance(33ms);
                view->tick();
                return done();
            },
            timeout_ms);
    }

    std::vector<std::string> queue_ids() const {
        std::vector<std::string> ids;
        for (const QueueItem& item : view->playback().queue().items) ids.push_back(item.track_id);
        return ids;
    }

    TempHome home;
    static inline StandIn* server = nullptr;
    ManualClock clock;
    Keychain keychain{"demo"};
    std::shared_ptr<FakeAudio> device = std::make_shared<FakeAudio>();
    std::unique_ptr<VantorView> view;
    std::unique_ptr<QmlView> window;
};

/// Zero crossings per second of `samples` at `rate`, over [first, first + count).
double crossing_hz(const std::vector<float>& samples, std::size_t first, std::size_t count, double rate) {
    std::size_t crossings = 0;
    // Compares each sample with the one before it, hence the start at first + 1. Zero counts as
    // positive, so touching zero from above is no crossing.
    for (std::size_t i = first + 1; i < first + count && i < samples.size(); ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    }
    // A sine changes sign twice a period. At 440 Hz, 9600 samples at a rate of 48000 last 0.2 s
    // and hold about 176 crossings: 176 / 2 / 0.2 = 440. The divisor stays the full count even if
    // the samples run out earlier, which would lower the result.
    return static_cast<double>(crossings) / 2.0 / (static_cast<double>(count) / rate);
}

TEST_F(QueueDrawer, ALaterRowDraggedBelowThePlayingOneFollowsItWithoutAGap) {
    RecordingCard card(*device);
    // The first track outlasts what the engine decodes ahead, so its successor is still to choose.
    const auto items = kept_tracks({{440, 4.0}, {660, 1.0}, {990, 1.0}});
    view->playback().play_items(items, 0, false);
    ASSERT_TRUE(tick_until([&] { return view->playback().status().state == PlaybackState::Playing; }));
    window->settle();
    // Kept to show later that the second track began without a new play request.
    const std::uint64_t request = view->playback().last_request_id();

    // Moves the 990 Hz track ahead of the 660 Hz one, so the pitch after the first track tells
    // which order the engine followed.
    window->drag("queue-row-2", "queue-row-1");
    window->settle();
    EXPECT_THAT(queue_ids(), testing::ElementsAre(items[0].track_id, items[2].track_id, items[1].track_id));
    EXPECT_EQ(view->playback().queue().current, 0U);
    // Polled, since the file may be written some time after the drag.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const PlayQueue saved = load_queue(queue_json_path(), 1);
            return saved.items.size() == 3 && saved.items[1].track_id == items[2].track_id;
        },
        5000))
        << "queue.json agrees";

    ASSERT_TRUE(tick_until([&] { return view->playback().queue().history.size() >= 2; }));
    // Five seconds at 48000 samples a second, which reaches past the 4.6 s examined below.
    ASSERT_TRUE(tick_until([&] { return card.heard().size() > 48000 * 5; }));
    EXPECT_EQ(view->playback().last_request_id(), request) << "the engine handed over; nothing started anew";
    const std::vector<float> all = card.heard();
    // Skips the silence from before playback, so that index 0 is the start of the first track and
    // its end falls at 4.0 s.
    const auto first_sound = std::ranges::find_if(all, [](float s) { return std::abs(s) > 0.01F; });
    ASSERT_NE(first_sound, all.end());
    const std::vector<float> heard(first_sound, all.end());
    const double rate = device->format().rate;
    // Looks for the longest run of near silence. A sine drops below 1e-4 for about a sample as it
    // crosses zero and the run restarts at once, so eight in a row means missing sound. The 4.6 s
    // take in the hand-over at 4.0 s.
    std::size_t quiet = 0;
    std::size_t longest_quiet = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(4.6 * rate) && i < heard.size(); ++i) {
        quiet = std::abs(heard[i]) < 1e-4F ? quiet + 1 : 0;
        longest_quiet = std::max(longest_quiet, quiet);
    }
    EXPECT_LT(longest_quiet, 8U) << "a gap at the hand-over";
    const auto window_frames = static_cast<std::size_t>(0.2 * rate);
    EXPECT_NEAR(crossing_hz(heard, window_frames, window_frames, rate), 440, 20);
    // Measures from 4.2 to 4.4 s, inside the second track. Had the old order held, this would read
    // about 660.
    EXPECT_NEAR(crossing_hz(heard, static_cast<std::size_t>(4.2 * rate), window_frames, rate), 990, 30)
        << "the moved track follows";
}

TEST_F(QueueDrawer, TheRowOfTheTrackHeardIsMarkedAsTheEngineMovesOn) {
    // Nothing is read from the card here. It pulls the device, without which the half-second track
    // would not run out.
    RecordingCard card(*device);
    view->playback().play_items(kept_tracks({{440, 0.5}, {660, 1.0}}), 0, false);
    const auto marked = [&](const char* row) { return window->find(row)->property("current").toBool(); };
    ASSERT_TRUE(tick_until([&] { return view->playback().status().state == PlaybackState::Playing; }));
    window->settle();
    EXPECT_TRUE(marked("queue-row-0"));
    // Handed over in the engine, not asked for: nothing but the move itself redraws the rows.
    ASSERT_TRUE(tick_until([&] { return view->playback().queue().current == 1U; }));
    window->settle();
    EXPECT_FALSE(marked("queue-row-0"));
    EXPECT_TRUE(marked("queue-row-1"));
}

TEST_F(QueueDrawer, RemovingTheSecondCopyOfATrackRemovesOnlyIt) {
    const auto library = view->library().library();
    const QueueItem x = queue_item_from_entry(library->library, library->tracks.tracks.at(0));
    const QueueItem y = queue_item_from_entry(library->library, library->tracks.tracks.at(1));
    // The same track stands at rows 0 and 2, so its id alone can't say which copy is meant; the
    // row has to decide.
    view->playback().queue_track(x);
    view->playback().queue_track(y);
    view->playback().queue_track(x);
    window->settle();
    EXPECT_EQ(window->find("q-tab-next")->property("label").toString(), QString::fromUtf8("Queue · 3"));
    window->hover("queue-row-2");
    window->click("q-rm-2");
    EXPECT_THAT(queue_ids(), testing::ElementsAre(x.track_id, y.track_id));

    // A row drawn before the queue changed finds its entry by id, or says it is gone.
    auto& model = *window->find("queue-drawer")->property("model").value<ui::QueueDrawerModel*>();
    // Row 5 is beyond the two entries left, so the id finds the track at row 1 instead.
    model.remove(5, QString::fromStdString(y.track_id));
    EXPECT_THAT(queue_ids(), testing::ElementsAre(x.track_id));
    // Neither the row nor the id leads to this track, so the user gets a notice rather than
    // whatever now stands at row 0.
    model.play(0, "nowhere");
    EXPECT_EQ(view->notices().toast(), "That track is no longer in the queue");

    window->click("queue-clear");
    EXPECT_TRUE(view->playback().queue().items.empty());
    window->settle();
    EXPECT_EQ(window->find("queue-empty-title")->property("text").toString(), "Queue is empty");
    EXPECT_FALSE(window->find("queue-clear")->isVisible());
}

TEST_F(QueueDrawer, AnAlbumDroppedOnTheDrawerIsFetchedAndAppended) {
    const auto library = view->library().library();
    const Album& album = library->library.albums.at(2);
    // Reaches the ghost through a binding, so it has to be set before the drag begins.
    window->root().setProperty("dragged_album", QString::fromStdString(album.id));
    window->settle();
    window->drag("album-source", "queue-empty");
    const std::size_t expected = library->tracks.tracks_of_album(album.id).size();
    // An expected count of 0 would let the wait below succeed on the still empty queue.
    ASSERT_GT(expected, 0U);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->playback().queue().items.size() == expected; }, 15000));
    for (const QueueItem& item : view->playback().queue().items) EXPECT_EQ(item.album_id, album.id);
    EXPECT_EQ(view->notices().toast(),
              QString::fromStdString(fmt::format("Added {} tracks to queue", expected)));
}

TEST_F(QueueDrawer, ATrackOfAReleaseLoadedOnDemandCanBeDroppedToo) {
    // The server's album holds a track that the track index doesn't.
    const Album& album = view->library().library()->library.albums.at(3);
    // The doubled braces are literal ones to fmt. The answer names one track whose id the index
    // lacks, and ties it to the album asked for.
    server->answer_subsonic("/rest/getAlbum",
                            fmt::format(R"({{"status":"ok","album":{{"id":"{}","song":[)"
                                        R"({{"id":"late-track","title":"Late","albumId":"{}"}}]}}}})",
                                        album.id, album.id));
    view->library().ensure_album_tracks(album.id);
    // The album's tracks arrive later, and the lookup gives null until then. The drop needs the
    // track to be known.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->library().known_track("late-track") != nullptr; }, 10000));
    window->root().setProperty("dragged_track", "late-track");
    window->settle();
    window->drag("album-source", "queue-empty");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->playback().queue().items.empty(); }, 5000));
    EXPECT_EQ(view->playback().queue().items.front().track_id, "late-track");
    EXPECT_EQ(view->playback().queue().items.front().album_id, album.id);
}

// A row's menu, opened by a right click or by the menu key, gives the keys back to its list at
// that row when it closes, on both tabs.
TEST_F(QueueDrawer, AClosedRowMenuGivesTheKeysBackToItsRow) {
    const std::vector<QueueItem> items = kept_tracks({{440, 5.0}, {550, 5.0}, {660, 5.0}});
    for (const QueueItem& item : items) view->playback().queue_track(item);
    // Playing an entry puts it into the history, which gives the second tab its row 0.
    view->playback().play_queue_item(0, QString::fromStdString(items[0].track_id));
    window->settle();
    const auto menu_open = [&] {
        return window->root().findChild<QObject*>("queue-menu")->property("visible").toBool();
    };
    // The last value is the line the list should be on after the menu closes, matching the row's
    // number.
    for (const auto& [tab, row, list, line] : {std::tuple{"q-tab-next", "queue-row-1", "queue-list", 1},
                                               std::tuple{"q-tab-hist", "hist-row-0", "history-list", 0}}) {
        SCOPED_TRACE(row);
        window->click(tab);
        window->settle();
        QQuickItem* rows = window->find(list);
        // The order matters: the right click comes first, and closing that menu leaves the focus
        // and the current line on this row. The menu key then has a row to act on.
        for (const bool by_key : {false, true}) {
            if (by_key)
                window->key(Qt::Key_Menu);
            else
                window->click(QString(row) + "-area", Qt::RightButton, {60, 10});
            window->settle();
            ASSERT_TRUE(menu_open());
            window->key(Qt::Key_Escape);
            window->settle();
            EXPECT_FALSE(menu_open());
            EXPECT_TRUE(rows->hasActiveFocus());
            EXPECT_EQ(rows->property("currentIndex").toInt(), line);
        }
    }
}

TEST_F(QueueDrawer, TheRowMenusOfferWhatEachKindOfRowCanDo) {
    const auto library = view->library().library();
    // Files that play, so that nothing moves the queue on behind the test's back.
    const std::vector<QueueItem> items = kept_tracks({{440, 5.0}, {550, 5.0}, {660, 5.0}});
    for (const QueueItem& item : items) view->playback().queue_track(item);
    window->settle();
    // Aims at the row's mouse area, away from its centre, and settles so that the menu's entries
    // can be looked up.
    const auto open = [&](const QString& row) {
        window->click(row + "-area", Qt::RightButton, {60, 10});
        window->settle();
    };
    open("queue-row-2");
    EXPECT_TRUE(window->find("qmenu-top")->isVisible());
    EXPECT_FALSE(window->find("qmenu-queue")->isVisible()) << "the queue menu has no Add to queue";
    EXPECT_EQ(window->find("qmenu-remove")->property("label").toString().toStdString(),
              fmt::format("Remove \"{}\"", items[2].title));
    EXPECT_EQ(window->find("qmenu-artist-0")->property("label").toString().toStdString(),
              fmt::format("Go to {}", ui::track_artist_links(library->library, items[2]).at(0).name));
    // Moves the last entry to the front, so from here row 0 is items[2] and the steps below expect
    // that track.
    window->click("qmenu-top");
    EXPECT_THAT(queue_ids(), testing::ElementsAre(items[2].track_id, items[0].track_id, items[1].track_id));
    open("queue-row-0");
    window->click("qmenu-album");
    EXPECT_EQ(view->navigator().current(), NavTarget(AlbumPage{items[2].album_id}));
    open("queue-row-0");
    // The submenu is looked up as a plain object and opened by calling it, with no pointer
    // movement involved.
    QObject* playlists = window->root().findChild<QObject*>("qmenu-playlists");
    ASSERT_NE(playlists, nullptr);
    QMetaObject::invokeMethod(playlists, "open");
    window->settle();
    window->click("playlist-new");
    window->settle();
    ASSERT_TRUE(view->playlist_dialog().modal());
    const auto* form = std::get_if<PlaylistModal::New>(&view->playlist_dialog().modal()->form);
    ASSERT_NE(form, nullptr);
    EXPECT_THAT(form->track_ids, testing::ElementsAre(items[2].track_id));
    EXPECT_EQ(form->label, items[2].title);
    EXPECT_EQ(view->playlist_dialog().name().toStdString(), items[2].title) << "offered as the name";
    // Closed again, since an open dialog would stand in the way of the next right click.
    view->playlist_dialog().close();
    window->settle();
    open("queue-row-0");
    window->click("qmenu-remove");
    EXPECT_THAT(queue_ids(), testing::ElementsAre(items[0].track_id, items[1].track_id));

    // Fills the history for the next part. The entry also stays in the queue, as the count of two
    // further down shows.
    view->playback().play_queue_item(0, QString::fromStdString(items[0].track_id));
    ASSERT_FALSE(view->playback().queue().history.empty());
    window->click("q-tab-hist");
    window->settle();
    open("hist-row-0");
    EXPECT_FALSE(window->find("qmenu-top")->isVisible());
    EXPECT_FALSE(window->find("qmenu-remove")->isVisible()) << "the history menu has no Remove";
    window->click("qmenu-queue");
    // The queue was items[0], items[1]; the added copy of items[0] makes two, and row 1 is still
    // items[1].
    EXPECT_EQ(std::ranges::count(queue_ids(), items[0].track_id), 2);

    window->click("q-tab-next");
    window->settle();
    open("queue-row-1");
    window->click("qmenu-edit");
    EXPECT_TRUE(view->tag_editor().is_open());
    view->tag_editor().close_metadata_editor();
    window->settle();
    open("queue-row-1");
    window->click("qmenu-artist-0");
    // Checked for null before the scope is read, as there may be no browse page at this point.
    ASSERT_NE(view->navigator().browse_state(), nullptr);
    EXPECT_EQ(view->navigator().browse_state()->scope.kind, BrowseScope::Kind::Artist);
    open("queue-row-1");
    window->click("qmenu-play");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto playing = view->playback().playing_item();
            return playing && playing->track_id == items[1].track_id;
        },
        5000));
    // The entry was not moved to the front or copied: the position advanced to row 1 and the order
    // stayed.
    EXPECT_EQ(view->playback().queue().current, 1U) << "played where it stands";
    // Taken before the click, so that any difference in the ids shows the mix has arrived.
    const auto before_mix = queue_ids();
    open("queue-row-1");
    window->click("qmenu-similar");
    EXPECT_TRUE(QTest::qWaitFor([&] { return queue_ids() != before_mix; }, 5000)) << "a mix took the queue";
}

}  // namespace
}  // namespace vantor::test
