#include "listening_fixture.hpp"

#include <QQuickItem>

#include <fmt/format.h>

namespace vantor::test {
namespace {

class Lyrics : public ListeningTest {
  protected:
    /// The next lyrics the server gives: four synced lines two seconds apart, one with markup.
    void answer_synced() const {
        server->answer_subsonic(
            "/rest/getLyricsBySongId",
            R"({"status":"ok","lyricsList":{"structuredLyrics":[{"synced":true,"line":[)"
            R"({"start":0,"value":"first"},{"start":2000,"value":"<b>second</b> <img src=x>"},)"
            R"({"start":4000,"value":"third"},{"start":6000,"value":"   "}]}]}})");
    }

    int current_line() { return model("current_line").toInt(); }

    /// The lyrics tab with the synced lines of a ten-second track, its first line lit.
    void show_synced() {
        const auto& tracks = start();
        ASSERT_FALSE(tracks.empty());
        answer_synced();
        play({tracks[0]}, 10);
        show();
        fixture.view->navigator().set_listening_tab(2);
        ASSERT_TRUE(wait_for([&] { return model("lyrics_state").toInt() == 2 && current_line() == 0; }));
    }
    std::size_t lyrics_requests() const { return server->requests_to("/rest/getLyricsBySongId").size(); }

    /// Presses on the waveform at `from` of its width and moves to `to`, still held.
    QPoint press_waveform(double from, double to) {
        QQuickItem* wave = window->find("ls-waveform");
        const auto at = [&](double fraction) {
            return wave->mapToScene(QPointF(wave->width() * fraction, wave->height() / 2)).toPoint();
        };
        QTest::mousePress(&window->window(), Qt::LeftButton, {}, at(from));
        for (int step = 1; step <= 5; ++step) {
            QTest::mouseMove(&window->window(), at(from + (to - from) * step / 5.0));
        }
        return at(to);
    }
};

TEST_F(Lyrics, SyncedLinesFollowPlaybackAndTheScrubberAndAClickSeeks) {
    ASSERT_NO_FATAL_FAILURE(show_synced());
    window->settle();
    // The markup is text: nothing is bold, nothing is fetched.
    EXPECT_EQ(text_of("ls-lyr-text-1"), "<b>second</b> <img src=x>");
    EXPECT_EQ(window->find("ls-lyr-text-1")->property("textFormat").toInt(), Qt::PlainText);
    EXPECT_EQ(text_of("ls-lyr-text-3"), "· · ·");

    // Playing on lights the next line.
    ASSERT_TRUE(wait_for([&] { return current_line() == 1; }));
    EXPECT_GE(fixture.view->playback_clock().position(), 1.8);

    // A drag on the scrubber moves the light before the release, and the release seeks once.
    const QPoint end = press_waveform(0.1, 0.65);
    ASSERT_TRUE(wait_for([&] { return current_line() == 3; }, 2000));
    QTest::mouseRelease(&window->window(), Qt::LeftButton, {}, end);
    ASSERT_TRUE(wait_for([&] { return fixture.view->playback_clock().position() >= 6.0; }));
    EXPECT_EQ(current_line(), 3);

    // A click on a timed line goes to its start.
    window->settle();
    window->click("ls-lyr-ln-1");
    ASSERT_TRUE(wait_for([&] {
        const double at = fixture.view->playback_clock().position();
        return at >= 2.0 && at < 3.5 && current_line() == 1;
    }));

    // However often the page is drawn, the track's lyrics were asked for once.
    fixture.view->navigator().set_listening_tab(0);
    fixture.view->navigator().set_listening_tab(2);
    window->settle();
    EXPECT_EQ(lyrics_requests(), 1U);
}

// From the keyboard the timed lines are one stop that starts on the line being sung: the arrows
// move its framed line, Enter goes there, and Tab goes on past the lines.
TEST_F(Lyrics, TheKeysStepThroughTheTimedLinesAndEnterGoesToOne) {
    ASSERT_NO_FATAL_FAILURE(show_synced());
    // Held at the first line, which the stop starts on.
    fixture.view->playback().toggle_play_pause();
    window->settle();
    const auto focused = [&] { return window->window().activeFocusItem(); };
    const auto framed = [&] {
        window->settle();
        for (int line = 0; line < 4; ++line) {
            auto* frame =
                window->find(QString("ls-lyr-ln-%1").arg(line))->findChild<QQuickItem*>("lyrics-focus");
            if (frame != nullptr && frame->isVisible()) return line;
        }
        return -1;
    };
    window->find("gf-tab-lyrics")->forceActiveFocus(Qt::TabFocusReason);
    for (int i = 0; i < 4 && focused() != window->find("ls-lyrics-lines"); ++i) window->key(Qt::Key_Tab);
    ASSERT_EQ(focused(), window->find("ls-lyrics-lines"));
    EXPECT_EQ(framed(), 0) << "the line being sung";
    window->key(Qt::Key_Down);
    window->key(Qt::Key_Down);
    window->key(Qt::Key_Down);
    window->key(Qt::Key_Down);
    window->key(Qt::Key_Up);
    EXPECT_EQ(framed(), 2);
    window->key(Qt::Key_Return);
    ASSERT_TRUE(wait_for([&] {
        const double at = fixture.view->playback_clock().position();
        return at >= 4.0 && at < 5.5 && current_line() == 2;
    }));
    window->key(Qt::Key_Tab);
    EXPECT_NE(focused(), window->find("ls-lyrics-lines"));
    EXPECT_EQ(framed(), -1);
    window->key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), window->find("ls-lyrics-lines"));
    EXPECT_EQ(window->take_warnings(), QStringList());
}

TEST_F(Lyrics, AfterANetworkFailureTheyArriveWithTheRetry) {
    const auto& tracks = start();
    ASSERT_FALSE(tracks.empty());
    server->fault(R"({"path": "/rest/getLyricsBySongId", "action": "status", "status": 503})");
    play({tracks[0]}, 30);
    show();
    fixture.view->navigator().set_listening_tab(2);
    ASSERT_TRUE(wait_for([&] { return model("lyrics_state").toInt() == 1; }));
    window->settle();
    EXPECT_TRUE(window->find("ls-no-lyrics")->isVisible() || window->find("ls-notes")->isVisible());

    answer_synced();
    fixture.clock.advance(std::chrono::seconds(31));
    // The next look after the wait asks again.
    fixture.view->navigator().set_listening_tab(0);
    fixture.view->navigator().set_listening_tab(2);
    ASSERT_TRUE(wait_for([&] { return model("lyrics_state").toInt() == 2; }));
    EXPECT_EQ(model("lines").toStringList().value(0), "first");
    EXPECT_EQ(lyrics_requests(), 2U);
}

TEST_F(Lyrics, NotesShowInPlaceOfMissingLyricsAsTyped) {
    const auto& tracks = start();
    ASSERT_FALSE(tracks.empty());
    server->answer_subsonic("/rest/getLyricsBySongId", R"({"status":"ok","lyricsList":{}})");
    server->answer_subsonic("/rest/getLyrics", R"({"status":"ok","lyrics":{"value":""}})");
    QueueItem item = item_of(tracks[0]);
    item.comment = "Recorded <i>live</i> &amp; <a href='x'>unplugged</a>";
    fixture.view->playback().start_preview(item);
    show();
    fixture.view->navigator().set_listening_tab(2);
    ASSERT_TRUE(wait_for([&] { return model("lyrics_state").toInt() == 1; }));
    window->settle();
    EXPECT_TRUE(window->find("ls-notes")->isVisible());
    EXPECT_EQ(text_of("ls-notes-text").toStdString(), *item.comment);
    EXPECT_EQ(window->find("ls-notes-text")->property("textFormat").toInt(), Qt::PlainText);
}

}  // namespace
}  // namespace vantor::test
