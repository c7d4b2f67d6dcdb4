/*
 * Checks the equaliser at three depths: the plain functions that map gains to texts, positions and
 * keys, the QML window driven by mouse and keyboard, and the sound that comes out. The fixture
 * builds a whole VantorView on a fake device, opens the equaliser and hands the view to a Main
 * window. Input then travels through the sliders into the preferences and on to the engine, so the
 * tests read results back from eq(), from texts on screen and from level(). A test that listens
 * calls play_tone() first and takes a flat level to compare with.
 */
#include "app/prefs.hpp"
#include "app/vantor_view.hpp"
#include "support/app/keychain.hpp"
#include "support/manual_clock.hpp"
#include "support/player/audio_files.hpp"
#include "support/player/fake_audio.hpp"
#include "support/temp_home.hpp"
#include "support/ui/qml_view.hpp"
#include "ui/equalizer/eq_model.hpp"
#include "ui/shell/theme_follower.hpp"

#include <QGuiApplication>
#include <QTest>

#include <gmock/gmock.h>

#include <cmath>

// The equaliser over the real engine: what the sliders do is heard on the fake device.

namespace vantor::test {
namespace {

TEST(EqTexts, GainsLabelsAndThePointerMapping) {
    // One decimal with a sign, except that whatever rounds to zero is a bare 0.0: 0.04 loses its
    // plus while 0.05 rounds up to +0.1. NaN reads as zero too.
    EXPECT_EQ(ui::eq_gain_text(0.04F), "0.0");
    EXPECT_EQ(ui::eq_gain_text(0.05F), "+0.1");
    EXPECT_EQ(ui::eq_gain_text(-3), "-3.0");
    EXPECT_EQ(ui::eq_gain_text(NAN), "0.0");
    std::vector<std::string> labels;
    for (const float hz : eq_band_hz) labels.push_back(ui::eq_band_label(hz));
    EXPECT_THAT(labels, testing::ElementsAre("31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"));
    struct Case {
        float y;
        float gain;
    };
    // A range of 24 dB on a 132 px track makes 5.5 px per dB, with +12 at the top, and results
    // land on half-dB steps. At y 67 the raw gain is 12 - 67 / 5.5 = -0.18, which becomes 0; at y
    // 69 it is -0.55, which becomes -0.5. Positions beyond either end clamp to 12 or -12.
    for (const Case c :
         {Case{0, 12}, Case{-50, 12}, Case{200, -12}, Case{67, 0}, Case{69, -0.5F}, Case{66, 0}}) {
        EXPECT_EQ(ui::eq_pointer_gain(c.y, 0, 132), c.gain) << "at y " << c.y;
    }
    // With a height of zero there is no ratio of dB to pixels, so the result has to be a plain 0
    // dB.
    EXPECT_EQ(ui::eq_pointer_gain(10, 0, 0), 0) << "a track never painted";
    // The inverse mapping at the same 5.5 px per dB: (12 + 3) * 5.5 = 82.5 from the top.
    EXPECT_FLOAT_EQ(ui::eq_thumb_centre(-3), 82.5F);
    EXPECT_FLOAT_EQ(ui::eq_thumb_centre(12), 0);
}

TEST(EqTexts, TheKeysStepAGainAlongThePointersSteps) {
    struct Case {
        float from;
        int key;
        std::optional<float> to;
    };
    // Arrows go to the next half-dB mark in their direction instead of adding 0.5, so 3.3 goes up
    // to 3.5 and down to 3. Page keys move 3 dB and stop at the limits: 11 gives 12, not 14. NaN
    // counts as 0. A key that is not for the slider gives nullopt, which differs from a gain of 0.
    for (const Case c :
         {Case{0, Qt::Key_Up, 0.5F}, Case{0, Qt::Key_Left, -0.5F}, Case{3.3F, Qt::Key_Up, 3.5F},
          Case{3.3F, Qt::Key_Down, 3}, Case{11, Qt::Key_PageUp, 12}, Case{-1, Qt::Key_PageDown, -4},
          Case{NAN, Qt::Key_Right, 0.5F}, Case{4, Qt::Key_Home, -12}, Case{4, Qt::Key_End, 12},
          Case{4, Qt::Key_Space, std::nullopt}}) {
        EXPECT_EQ(ui::eq_key_gain(c.from, c.key), c.to) << c.from << " and key " << c.key;
    }
}

class Equalizer : public testing::Test {
  protected:
    Equalizer() {
        ensure_gui_application();
        // By default Qt quits the application when its last visible window closes, and each test
        // tears its window down.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        view = std::make_unique<VantorView>(Platform{clock, device, keychain});
        ui::follow_appearance(view->appearance());
        window = std::make_unique<QmlView>("import Vantor\nMain { anchors.fill: parent }",
                                           QVariantMap{{"view", QVariant::fromValue(view.get())}},
                                           QSize(1160, 760));
        // A first start asks for a server; these tests need none.
        view->navigator().close_server_setup();
        view->navigator().open_equalizer();
        window->settle();
    }
    ~Equalizer() override {
        // The window goes first because its QML holds the raw view pointer it was given as a
        // property. The flush needs the view alive, so it comes before the last reset.
        window.reset();
        view->flush_on_quit();
        view.reset();
    }

    const EqSettings& eq() { return view->preferences().prefs().eq; }

    /// Plays a quiet 1 kHz tone from a file on disk.
    void play_tone() {
        const Path file = home / "tone.flac";
        encode(sine(1000, 20, 48000, 2, 0.05), file);
        view->playback().set_kept_files({{"tone", file}});
        QueueItem item;
        item.track_id = "tone";
        item.title = "Tone";
        view->playback().play_items({item}, 0, false);
        // The device opens some time after play_items() returns, so this runs the event loop for
        // up to 10 s. ASSERT_TRUE returns from the function on failure, which is why this helper
        // has to stay void.
        ASSERT_TRUE(QTest::qWaitFor([&] { return device->is_open(); }, 10000));
        level();  // past the start
    }

    /// The RMS of what the device plays next, in dB.
    double level() {
        double sum = 0;
        std::size_t count = 0;
        // Each chunk follows a 15 ms wait that runs the event loop. The first four are thrown away
        // so that sound from before the latest change does not count; the other eight make the
        // average.
        for (int chunk = 0; chunk < 12; ++chunk) {
            QTest::qWait(15);
            const std::vector<float> out = device->render(1024);
            if (chunk < 4) continue;
            for (const float sample : out) sum += static_cast<double>(sample) * sample;
            count += out.size();
        }
        // 10 * log10 of the mean square equals 20 * log10 of the RMS. The floor of 1e-20 puts
        // digital silence at -200 dB instead of minus infinity, the same value as for no samples
        // at all.
        return count == 0 ? -200 : 10 * std::log10(std::max(sum / static_cast<double>(count), 1e-20));
    }

    // Mouse events are sent to the window, so the item's centre is mapped to scene coordinates
    // first.
    QPoint centre_of(const QString& name) {
        QQuickItem* item = window->find(name);
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    // Members are destroyed in reverse order, so the home, clock, keychain and device outlive the
    // view. Keep them declared above it.
    TempHome home;
    ManualClock clock;
    Keychain keychain;
    std::shared_ptr<FakeAudio> device = std::make_shared<FakeAudio>();
    std::unique_ptr<VantorView> view;
    std::unique_ptr<QmlView> window;
};

TEST_F(Equalizer, DraggingThe1kBandTo12dBRaisesATone12dBAndBypassRestoresIt) {
    play_tone();
    const double flat = level();
    ASSERT_GT(flat, -40) << "the tone is heard";

    // Band 5 is the one labelled 1k, centred on the tone, so its whole gain shows in the level.
    const QPoint start = centre_of("eq-modal-band-5");
    QTest::mousePress(&window->window(), Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 10; ++step) QTest::mouseMove(&window->window(), start - QPoint(0, step * 12));
    QTest::mouseRelease(&window->window(), Qt::LeftButton, Qt::NoModifier, start - QPoint(0, 120));
    window->settle();
    EXPECT_EQ(eq().bands_db[5], 12) << "dragged past the top, the band stays at +12 dB";
    EXPECT_TRUE(eq().enabled) << "a drag switches a bypassed equaliser on";
    EXPECT_NEAR(level() - flat, 12, 0.5);
    EXPECT_EQ(window->find("eq-modal-status")->property("text").toString(), "CUSTOM · PRE 0.0 dB");

    window->click("eq-modal-bypass");
    window->settle();
    EXPECT_FALSE(eq().enabled);
    EXPECT_EQ(view->notices().toast(), "Equalizer bypassed");
    EXPECT_NEAR(level() - flat, 0, 0.1) << "bypassed, the tone is as it was";
}

// Tab reaches each slider in reading order, framed while the keys are in use, and its keys change
// what is heard and what is saved as a drag does.
TEST_F(Equalizer, EachSliderTakesTheKeysInReadingOrderAndMovesItsGainAsADragDoes) {
    play_tone();
    const double flat = level();
    QStringList order;
    // The cap of 40 ends the loop if focus cycles without ever reaching the last band.
    for (int i = 0; i < 40 && !order.contains("eq-modal-band-9"); ++i) {
        window->key(Qt::Key_Tab);
        QQuickItem* focused = window->window().activeFocusItem();
        order << focused->objectName();
        if (focused->objectName().startsWith("eq-modal-band") || focused->objectName() == "eq-modal-preamp") {
            const auto frames = focused->findChildren<QQuickItem*>(Qt::FindDirectChildrenOnly);
            EXPECT_TRUE(std::ranges::any_of(
                frames,
                [](QQuickItem* child) {
                    // Qt adds a generated suffix to the class name of a type written in QML, hence
                    // the prefix test.
                    return QString(child->metaObject()->className()).startsWith("FocusFrame") &&
                           child->isVisible();
                }))
                << focused->objectName().toStdString() << " shows no frame";
        }
    }
    const auto at = [&](const QString& name) { return order.indexOf(name); };
    // indexOf() gives -1 for a name never reached. The band positions below are counted from the
    // pre-amp, so it must have been found.
    ASSERT_GE(at("eq-modal-preamp"), 0) << order.join(", ").toStdString();
    EXPECT_LT(at("eq-modal-flat"), at("eq-modal-preamp"));
    for (int band = 0; band < 10; ++band) {
        EXPECT_EQ(at(QString("eq-modal-band-%1").arg(band)), at("eq-modal-preamp") + 1 + band);
    }

    window->find("eq-modal-band-5")->forceActiveFocus(Qt::TabFocusReason);
    // Four steps of 0.5 dB make 2; Page Up then adds 3 and the right arrow 0.5, which gives 5.5.
    for (int i = 0; i < 4; ++i) window->key(Qt::Key_Up);
    EXPECT_EQ(eq().bands_db[5], 2);
    EXPECT_TRUE(eq().enabled) << "a key switches a bypassed equaliser on, as a drag does";
    window->key(Qt::Key_PageUp);
    window->key(Qt::Key_Right);
    EXPECT_EQ(eq().bands_db[5], 5.5F) << "the side arrows step the gain rather than seek";
    window->key(Qt::Key_End);
    window->settle();
    EXPECT_EQ(eq().bands_db[5], 12);
    EXPECT_EQ(window->find("eq-modal-status")->property("text").toString(), "CUSTOM · PRE 0.0 dB");
    EXPECT_NEAR(level() - flat, 12, 0.5);

    window->find("eq-modal-preamp")->forceActiveFocus(Qt::BacktabFocusReason);
    window->key(Qt::Key_PageDown);
    window->key(Qt::Key_Left);
    EXPECT_EQ(eq().preamp_db, -3.5F);
    // The pre-amp moved by -3 and -0.5, and it adds to the band's gain: 12 - 3.5 = 8.5 dB above
    // flat.
    EXPECT_NEAR(level() - flat, 8.5, 0.5);

    view->flush_on_quit();
    // Read back from disk after the flush, so this checks the file and not the values in memory.
    const Prefs saved = load_prefs(prefs_path());
    EXPECT_EQ(saved.eq.bands_db[5], 12);
    EXPECT_EQ(saved.eq.preamp_db, -3.5F);
    EXPECT_TRUE(saved.eq.enabled);
}

TEST_F(Equalizer, PresetsAndTheDoubleClick) {
    window->click("eq-modal-preset-3");
    window->settle();
    EXPECT_TRUE(eq().enabled);
    EXPECT_EQ(eq().bands_db[0], 7);
    EXPECT_EQ(view->notices().toast(), "EQ: Bass Boost");
    EXPECT_TRUE(window->find("eq-modal-preset-3")->property("current").toBool());
    EXPECT_EQ(window->find("eq-modal-status")->property("text").toString(), "BASS BOOST · PRE -8.5 dB");

    // A double click zeroes its slider and leaves the switch as it was: on here...
    QTest::mouseDClick(&window->window(), Qt::LeftButton, Qt::NoModifier,
                       centre_of("eq-modal-band-0") - QPoint(0, 40));
    window->settle();
    EXPECT_EQ(eq().bands_db[0], 0);
    EXPECT_TRUE(eq().enabled);
    // One changed band is enough for the preset to stop being the current one.
    EXPECT_FALSE(window->find("eq-modal-preset-3")->property("current").toBool());

    // ...and bypassed here, although its first press lay well away from 0 dB.
    window->click("eq-modal-bypass");
    window->settle();
    QTest::mouseDClick(&window->window(), Qt::LeftButton, Qt::NoModifier,
                       centre_of("eq-modal-band-2") - QPoint(0, 40));
    window->settle();
    EXPECT_EQ(eq().bands_db[2], 0);
    EXPECT_FALSE(eq().enabled);
    // The preset's pre-amp stays with the bands it was lowered for.
    EXPECT_EQ(window->find("eq-modal-status")->property("text").toString(), "OFF · PRE -8.5 dB");

    window->click("eq-modal-flat");
    window->settle();
    EXPECT_EQ(view->notices().toast(), "EQ reset to Flat");
    // Flat zeroes the bands but, unlike a preset, does not switch the bypassed equaliser on.
    EXPECT_THAT(eq().bands_db, testing::Each(0.0F));
    EXPECT_FALSE(eq().enabled);
}

}  // namespace
}  // namespace vantor::test
