/*
 * Drives the transport bar with pointer events and checks both what the bar shows and what the
 * playback behind it did. Tests that need entries save a queue to disk first, then start the view,
 * which picks it up, then show the window. Input goes in through the window, and `settle` lets the
 * bar catch up before items are read by object name. Many expected numbers follow from the saved
 * queue: entries of 200 s and a volume of 0.8.
 */
#include "app/queue_entry.hpp"
#include "bar_fixture.hpp"
#include "player/queue/saved_queue.hpp"
#include "support/player/audio_files.hpp"
#include "support/server/standin.hpp"
#include "ui/kit/format.hpp"
#include "ui/theme/theme.hpp"
#include "ui/transport/transport_texts.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

// The transport bar over a real root: real playback of real files, driven by real pointer events.

namespace vantor::test {
namespace {

using namespace std::chrono_literals;

// A negative x stands for the middle of the item, whatever y is; {0, -40} is therefore a real
// point, 40 above the item's top left corner. The result is rounded to whole pixels, which is why
// positions derived from it are checked with a tolerance.
QPoint centre_of(QQuickItem* item, QPointF at = {-1, -1}) {
    const QPointF local = at.x() < 0 ? QPointF(item->width() / 2, item->height() / 2) : at;
    return item->mapToScene(local).toPoint();
}

/// A pointer event as the window system sends it, wherever it lands, outside the window too.
void send_mouse(QQuickWindow& window, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
                Qt::MouseButton button = Qt::NoButton) {
    // `buttons` is what is held once the event has happened, `button` the one that changed. A
    // press thus names the left button in both, a release only as `button`, and a move names no
    // changed button.
    QMouseEvent event(type, at, window.mapToGlobal(at), button, buttons, {});
    QGuiApplication::sendEvent(&window, &event);
}

void press(QQuickWindow& window, QPoint at) {
    // The pointer arrives without a button before it presses, as a real one does.
    send_mouse(window, QEvent::MouseMove, at, Qt::NoButton);
    send_mouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}

void move_held(QQuickWindow& window, QPoint at) {
    // The held button is what makes this a drag; the same move without it counts as hovering, or
    // as the end of a drag whose release never came.
    send_mouse(window, QEvent::MouseMove, at, Qt::LeftButton);
}

void release(QQuickWindow& window, QPoint at) {
    send_mouse(window, QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::LeftButton);
}

/// A queue saved by an earlier run: `count` entries of 200 s, the first current, nothing playing.
void save_waiting_queue(std::size_t count) {
    // Call this before `start`, as the view takes up the queue when it is built. The ids run from
    // t0 and the titles from Track 0, so a test can tell the entries apart.
    PlayQueue saved;
    for (std::size_t i = 0; i < count; ++i) {
        saved.items.push_back(QueueItem{.track_id = fmt::format("t{}", i),
                                        .title = fmt::format("Track {}", i),
                                        .artist = "Someone",
                                        .album_id = "al",
                                        .album_name = "An Album",
                                        .labels = {"Driftwood Records", "Other Label"},
                                        .catalog_num = "DRIFT 001",
                                        .duration_secs = 200,
                                        .suffix = "flac"});
    }
    saved.current = 0;
    saved.volume = 0.8F;
    // A failed assertion leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(save_queue(queue_json_path(), saved));
}

class Bar : public testing::Test {
  protected:
    // Made anew for each test, so neither a queue nor a setting carries over from one to the next.
    BarFixture bar;
};

TEST_F(Bar, NothingPlayingIsAQuietEmptyCard) {
    bar.start();
    bar.show();
    EXPECT_EQ(bar.find("bar")->height(), 88);
    EXPECT_TRUE(bar.find("np-nothing")->isVisible());
    EXPECT_FALSE(bar.find("np-left-card")->isVisible());
    EXPECT_EQ(bar.model("elapsed_text").toString(), "0:00");
    EXPECT_EQ(bar.model("total_text").toString(), "0:00");
    EXPECT_EQ(bar.find("np-queue-length")->property("text").toString(), "0");
    // The buttons stay live and do nothing harmful with an empty queue.
    for (const char* button : {"np-next", "np-prev", "np-play"}) bar.window_->click(button);
    // With no entries there is no current index at all, and next, previous and play must not
    // invent one.
    EXPECT_EQ(bar.view->playback().queue().current, std::nullopt);
}

TEST_F(Bar, ASeekDragFollowsThePointerAndSeeksOnceWhenReleasedOutsideTheWindow) {
    save_waiting_queue(1);
    VantorView& view = bar.start();
    QmlView& window = bar.show();
    // Watching starts only after the view and window are up, so signals sent while they were being
    // built are not counted. One signal here stands for one seek carried out.
    QSignalSpy seeks(&view.playback(), &Playback::now_playing_changed);
    QQuickItem* seek = bar.find("np-seek");

    press(window.window(), centre_of(seek, {seek->width() / 4, 14}));
    window.settle();
    // A quarter of the line is a quarter of 200 s, so 50; further down, nine tenths gives 180.
    // While the button is held the position is only pending, and -1 stands in for none so that a
    // missing value fails the check.
    EXPECT_NEAR(view.playback_clock().pending_seek().value_or(-1), 50, 1);
    move_held(window.window(), centre_of(seek, {seek->width() * 0.9, 14}));
    window.settle();
    EXPECT_NEAR(view.playback_clock().pending_seek().value_or(-1), 180, 1);
    // The expected text is made from the pending value itself: pixel rounding can leave it just
    // below 180, which might change the second shown.
    EXPECT_EQ(bar.find("np-elapsed")->property("text").toString().toStdString(),
              ui::format_clock(*view.playback_clock().pending_seek()))
        << "the label follows the drag";
    EXPECT_EQ(seeks.count(), 0) << "the drag itself seeks nothing";

    // Past the right end and out of the window: the pending position stops at the end.
    const QPoint outside(window.window().width() + 80, window.window().height() + 40);
    move_held(window.window(), outside);
    window.settle();
    // Exact, unlike the checks above: past the end the value is held at the full length, so no
    // pixel rounding is left in it.
    EXPECT_EQ(view.playback_clock().pending_seek(), 200.0);
    release(window.window(), outside);
    window.settle();
    // A move without the button afterwards, and the tick, commit nothing more.
    QTest::mouseMove(&window.window(), centre_of(seek));
    view.tick();
    window.settle();
    // Counted after the release, the later move and the tick together, so a second seek from
    // either of the last two would show here.
    EXPECT_EQ(seeks.count(), 1);
    EXPECT_EQ(view.playback_clock().pending_seek(), std::nullopt);
}

TEST_F(Bar, AMoveWithoutTheButtonEndsADragWhoseReleaseWasLost) {
    save_waiting_queue(1);
    VantorView& view = bar.start();
    QmlView& window = bar.show();
    QSignalSpy seeks(&view.playback(), &Playback::now_playing_changed);
    QQuickItem* seek = bar.find("np-seek");
    press(window.window(), centre_of(seek, {seek->width() / 4, 14}));
    // The pending position is now at the middle, 100 s, with the button still held.
    move_held(window.window(), centre_of(seek));
    // The release went to another window; the next event here comes without the button.
    send_mouse(window.window(), QEvent::MouseMove, centre_of(seek, {seek->width() * 0.75, 14}), Qt::NoButton);
    window.settle();
    // The move without a button both carries out the seek and clears the pending position. Without
    // that the line would go on following the pointer with no button down.
    EXPECT_EQ(seeks.count(), 1);
    EXPECT_EQ(view.playback_clock().pending_seek(), std::nullopt);
}

// The position moves on every tick and wakes the playhead alone; the time texts, and whatever binds
// them, wake once a second, and the rest of the seek line and the card not at all.
TEST_F(Bar, TheTimeTextsWakeOnlyWhenTheirSecondTurns) {
    save_waiting_queue(1);
    VantorView& view = bar.start();
    bar.show();
    // The model is known here only as a QObject, so its signals are named by string in the spies
    // below.
    QObject* model = bar.find("bar")->property("model").value<QObject*>();
    QSignalSpy ticks(model, SIGNAL(played_changed()));
    QSignalSpy rest(model, SIGNAL(position_changed()));
    QSignalSpy cards(model, SIGNAL(card_changed()));
    QSignalSpy times(model, SIGNAL(time_changed()));
    // All four positions lie within second 10. Each one moves the playhead, giving four ticks, but
    // only the first changes the text, from 0:00 to 0:10, giving one time change.
    for (const double at : {10.0, 10.03, 10.5, 10.97}) view.playback_clock().set_position(at);
    EXPECT_EQ(ticks.count(), 4);
    EXPECT_EQ(rest.count(), 0);
    EXPECT_EQ(cards.count(), 0);
    EXPECT_EQ(times.count(), 1);
    EXPECT_EQ(bar.find("np-elapsed")->property("text").toString(), "0:10");

    // The first position in a new second, so the texts wake again, although it is only 0.03 s on
    // from the last.
    view.playback_clock().set_position(11.0);
    EXPECT_EQ(times.count(), 2);
    EXPECT_EQ(bar.find("np-elapsed")->property("text").toString(), "0:11");
    // The remaining time is a change of its own, in the same second.
    bar.window_->click("np-dur-toggle");
    EXPECT_EQ(times.count(), 3);
    // At 11 s of 200 s there are 189 s left, so the text reads 3:09 as remaining time.
    EXPECT_EQ(bar.find("np-dur-toggle")->property("text").toString().toStdString(),
              ui::format_remaining_time(11, 200));
}

TEST_F(Bar, HoveringTheLineShowsTheTimeThereKeptInsideTheBar) {
    save_waiting_queue(1);
    bar.start();
    QmlView& window = bar.show();
    QQuickItem* seek = bar.find("np-seek");
    QQuickItem* tip = bar.find("np-seek-tip");
    EXPECT_FALSE(tip->isVisible());
    QTest::mouseMove(&window.window(), centre_of(seek));
    window.settle();
    EXPECT_TRUE(tip->isVisible());
    // The middle of the line is 100 s, or 1:40; rounding to a whole pixel can put the pointer just
    // before it, which reads 1:39.
    EXPECT_THAT(bar.model("hover_text").toString().toStdString(), testing::AnyOf("1:39", "1:40"));
    QTest::mouseMove(&window.window(), centre_of(seek, {0, 14}));
    window.settle();
    EXPECT_DOUBLE_EQ(tip->x(), 0.04 * seek->width() - 24);
    // Above the line the pointer no longer hovers it, so the tip goes.
    QTest::mouseMove(&window.window(), centre_of(seek, {0, -40}));
    window.settle();
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(Bar, TheCardShowsTheEntryAndItsLinksAndMenuActOnIt) {
    save_waiting_queue(2);
    VantorView& view = bar.start();
    QmlView& window = bar.show();
    EXPECT_EQ(bar.find("np-title")->property("text").toString(), "Track 0");
    EXPECT_EQ(bar.find("np-label")->property("text").toString(), "Driftwood Records")
        << "the first label only";
    EXPECT_TRUE(bar.find("np-catno")->isVisible());
    // 200 s is 3:20. Nothing has been played, so this length can come only from the saved entry.
    EXPECT_EQ(bar.model("total_text").toString(), "3:20") << "the entry's length until the engine knows";

    // A right press on the title copies it and opens no menu.
    window.click("np-title", Qt::RightButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Track 0");
    EXPECT_EQ(view.notices().toast_text(), "Copied “Track 0”");
    EXPECT_FALSE(bar.find("np-left-card")->property("menu_open").toBool());

    window.click("np-title");
    // `last_target` starts out undefined, which reads as an invalid QVariant; it turns valid once
    // the bar has sent `navigate`.
    EXPECT_TRUE(window.root().property("last_target").isValid()) << "the album opens";

    // On the cover, the right press opens the card's menu.
    window.click("np-art", Qt::RightButton);
    EXPECT_TRUE(bar.find("np-left-card")->property("menu_open").toBool());
    EXPECT_EQ(bar.find("np-menu-favourite")->property("label").toString(), "Favourite track (F)");
    EXPECT_EQ(bar.find("np-menu-artist-0")->property("label").toString(), "Go to Someone");
    window.click("np-menu-copy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Someone — Track 0 (An Album)");
    EXPECT_EQ(view.notices().toast_text(), "Copied track info");

    // Narrow, the label and the number make way.
    window.window().resize(979, 240);
    window.settle();
    EXPECT_FALSE(bar.find("np-label")->isVisible());
    EXPECT_FALSE(bar.find("np-catno")->isVisible());
    EXPECT_FALSE(bar.find("np-vol")->isVisible());
    EXPECT_FALSE(bar.find("np-signal")->isVisible());
    window.window().resize(980, 240);
    window.settle();
    EXPECT_TRUE(bar.find("np-label")->isVisible());
    EXPECT_TRUE(bar.find("np-vol")->isVisible());
    EXPECT_TRUE(bar.find("np-signal")->isVisible());
}

TEST_F(Bar, AnAuditionShowsItsStripAndBackOrKeepEndsIt) {
    save_waiting_queue(1);
    VantorView& view = bar.start();
    const Path file = bar.home / "preview.flac";
    encode(sine(440, 3), file);
    // Maps the track id to a file on disk, so the preview has real audio to play although no
    // server is signed in. The file has to be written first.
    view.playback().set_kept_files({{"p", file}});
    QmlView& window = bar.show();
    const QueueItem preview{
        .track_id = "p", .title = "Heard Before Buying", .artist = "Someone", .duration_secs = 3};

    view.playback().start_preview(preview);
    window.settle();
    EXPECT_EQ(bar.find("np-title")->property("text").toString(), "Heard Before Buying");
    EXPECT_TRUE(bar.find("np-aud-keep")->isVisible());
    EXPECT_FALSE(bar.find("np-artist")->isVisible()) << "the strip takes the credits' place";
    // Going back ends the preview and brings the saved entry back to the card.
    window.click("np-aud-restore");
    EXPECT_FALSE(view.playback().previewing());
    window.settle();
    EXPECT_EQ(bar.find("np-title")->property("text").toString(), "Track 0");
    EXPECT_FALSE(bar.find("np-aud-keep")->isVisible());

    // The first preview ended with the restore, so keeping needs one of its own.
    view.playback().start_preview(preview);
    window.settle();
    window.click("np-aud-keep");
    EXPECT_FALSE(view.playback().previewing());
    // Keeping adds the previewed track to the one saved entry and makes it the one shown.
    EXPECT_EQ(view.playback().queue().items.size(), 2U);
    EXPECT_EQ(bar.find("np-title")->property("text").toString(), "Heard Before Buying");
}

TEST_F(Bar, TheButtonsPillsAndVolumeAct) {
    save_waiting_queue(3);
    VantorView& view = bar.start();
    QmlView& window = bar.show();
    // A reference to the live object, so each check reads the state after the latest click.
    const Playback& playback = view.playback();

    window.click("np-next");
    EXPECT_EQ(playback.queue().current, 1U);
    window.click("np-shuffle");
    EXPECT_TRUE(playback.queue().shuffle);
    EXPECT_TRUE(bar.find("np-shuffle")->property("on").toBool());
    // Shuffle goes off again so that the later presses of next follow the queue's order.
    window.click("np-shuffle");
    // Three clicks go once round the modes and end at Off. The check at the last entry below
    // depends on that, since it expects next to stay put.
    for (const RepeatMode mode : {RepeatMode::All, RepeatMode::One, RepeatMode::Off}) {
        window.click("np-repeat");
        EXPECT_EQ(playback.queue().repeat, mode);
    }
    window.click("np-next");
    EXPECT_EQ(playback.queue().current, 2U);
    window.click("np-next");
    EXPECT_EQ(playback.queue().current, 2U) << "the last entry without repeat All stays";

    window.click("np-mute");
    EXPECT_EQ(playback.volume(), 0);
    EXPECT_EQ(bar.find("np-volume-text")->property("text").toString(), "0%");
    window.click("np-mute");
    // Unmuting brings back the volume from before the mute, here the 0.8 from the saved queue.
    EXPECT_EQ(playback.volume(), 0.8F);

    QQuickItem* volume = bar.find("np-vol");
    press(window.window(), centre_of(volume, {volume->width() / 4, 9}));
    window.settle();
    EXPECT_NEAR(playback.volume(), 0.25, 0.02);
    EXPECT_TRUE(bar.find("np-vol-knob")->isVisible());
    // The pointer is 200 beyond the slider, yet the held button keeps the drag going, and the
    // volume stops at 1.
    move_held(window.window(), centre_of(volume, {volume->width() + 200, 9}));
    window.settle();
    EXPECT_EQ(playback.volume(), 1.0F) << "the drag follows past the end";
    release(window.window(), centre_of(volume, {volume->width() + 200, 9}));
    window.settle();
    EXPECT_EQ(bar.find("np-volume-text")->property("text").toString(), "100%");

    view.playback().set_speed(false, 1.1F);
    window.settle();
    // The pill shows the distance from normal speed: 1.1 is 10% faster. Clicking it returns to
    // normal and hides it.
    EXPECT_EQ(bar.find("np-pitch-pill")->property("label").toString(), "+10.0%");
    window.click("np-pitch-pill");
    EXPECT_FALSE(bar.find("np-pitch-pill")->isVisible());
    EXPECT_EQ(view.notices().toast_text(), "Speed: 1.0x");

    view.playback().choose_sleep_timer(15, false);
    window.settle();
    EXPECT_EQ(bar.find("np-sleep-pill")->property("label").toString(), "15m");
    window.click("np-sleep-pill");
    EXPECT_FALSE(bar.find("np-sleep-pill")->isVisible());
    EXPECT_EQ(view.notices().toast_text(), "Sleep timer off");

    window.click("np-dur-toggle");
    // Playback never started, so the whole 200 s remain.
    EXPECT_EQ(bar.find("np-dur-toggle")->property("text").toString(), "-3:20");
    window.click("np-queue-toggle");
    // The bar only asks for the queue to be toggled; the root item in the fixture's QML counts
    // those requests.
    EXPECT_EQ(window.root().property("queue_toggles").toInt(), 1);
    EXPECT_EQ(bar.find("np-queue-length")->property("text").toString(), "3");
}

TEST_F(Bar, TheSignalPanelSetsWhatItShowsAndClosesOnAPressElsewhereOnTheBar) {
    save_waiting_queue(1);
    VantorView& view = bar.start();
    // Taller than the usual 240, to leave room for the panel above the bar.
    QmlView& window = bar.show(1200, 480);
    window.click("np-signal");
    QQuickItem* panel = bar.find("signal-path-popover");
    EXPECT_EQ(bar.find("sig-format-value")->property("text").toString(), "FLAC");
    EXPECT_EQ(bar.find("sig-gain-value")->property("text").toString(), "Album (no tag)");

    window.click("sig-rg-2");
    EXPECT_EQ(view.preferences().prefs().replay_gain, ReplayGainMode::Track);
    window.click("sig-slp-4");
    EXPECT_EQ(bar.find("np-sleep-pill")->property("label").toString(), "End");
    // The choice must move, not add up: the new option is selected and the first one is not.
    EXPECT_TRUE(bar.find("sig-slp-4")->property("selected").toBool());
    EXPECT_FALSE(bar.find("sig-slp-0")->property("selected").toBool());

    // The fader: a press at its left edge is the slowest speed, at its middle normal speed; its
    // mark and thumb sit on the centre of its track.
    QQuickItem* fader = bar.find("sig-pitch-fader");
    QTest::mouseClick(&window.window(), Qt::LeftButton, {}, centre_of(fader, {0, 8}));
    EXPECT_NEAR(view.playback_clock().speed(), 0.84F, 0.001);
    EXPECT_EQ(bar.find("sig-pitch-fader-1")->children().isEmpty(), false);
    // Half a pixel off the exact middle on purpose: the speed must still come out as exactly 1.
    QTest::mouseClick(&window.window(), Qt::LeftButton, {}, centre_of(fader, {fader->width() / 2 + 0.5, 8}));
    EXPECT_FLOAT_EQ(view.playback_clock().speed(), 1.0F) << "snapped to normal speed";
    const auto centre_y = [&](const char* name) {
        QQuickItem* item = bar.find(name);
        // Scene coordinates let items with different parents be compared.
        return item->mapToScene({0, item->height() / 2}).y();
    };
    EXPECT_NEAR(centre_y("sig-pitch-mark"), centre_y("sig-pitch-track"), 0.5);
    EXPECT_NEAR(centre_y("sig-pitch-thumb"), centre_y("sig-pitch-track"), 0.5);
    // Moves the speed away from normal, so the reset that follows has something to undo.
    view.playback().set_speed(false, 1.05F);
    window.settle();
    window.click("sig-pitch-fader-1");
    EXPECT_FLOAT_EQ(view.playback_clock().speed(), 1.0F);
    // The pill on the bar does announce its reset with this text, so the two ways back to normal
    // speed differ here.
    EXPECT_NE(view.notices().toast_text(), "Speed: 1.0x") << "the panel's reset says nothing";

    // A press inside the panel keeps it; one on the bar closes it.
    QTest::mouseClick(&window.window(), Qt::LeftButton, {}, centre_of(panel, {150, 4}));
    EXPECT_TRUE(view.playback_clock().signal_open());
    // Any spot on the bar other than the signal button would do; the elapsed time is just one.
    window.click("np-elapsed");
    EXPECT_FALSE(view.playback_clock().signal_open());

    // The button closes what it opened.
    window.click("np-signal");
    EXPECT_TRUE(view.playback_clock().signal_open());
    // The button lies on the bar too. If its press closed the panel as a press elsewhere does and
    // its click then toggled it, the panel would end up open again.
    window.click("np-signal");
    EXPECT_FALSE(view.playback_clock().signal_open());
}

}  // namespace
}  // namespace vantor::test
