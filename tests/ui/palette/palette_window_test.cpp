/*
 * Opens the command palette in a real main window, types into it and runs rows with the keyboard,
 * then checks the navigator, the playback queue, the preferences and the toast. The path is the
 * same throughout: open_and_type brings the palette up and fills the input, highlighted reads the
 * selected row from the model, and Return, with or without a modifier, runs it. Commands that
 * reach the server finish later, so their results are waited for with a time limit. One server
 * serves the whole suite, while each test starts its own view on it.
 */
#include "app/qt_text.hpp"
#include "support/server/standin.hpp"
#include "support/ui/main_window.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/theme/theme.hpp"

#include <QTest>

#include <gmock/gmock.h>

// The palette in the whole window over the stand-in's library, driven by the keyboard alone.

namespace vantor::test {
namespace {

class PaletteWindow : public MainWindowTest<> {
  protected:
    // Created before the first test and deleted after the last, so a test can't count on finding
    // the server untouched by the tests before it.
    static void SetUpTestSuite() { server = new StandIn(); }
    static void TearDownTestSuite() { delete server; }

    void SetUp() override {
        start_view(server->url());
        show();
    }

    // The model is reached through the backdrop item, which exists only while the palette is open.
    // Call this after opening, and don't keep the reference past closing.
    ui::CommandPaletteModel& rows() {
        return *window->find("palette-backdrop")->property("rows").value<ui::CommandPaletteModel*>();
    }
    // Text is added to what the input already holds, since an open palette is neither reopened nor
    // cleared. An ASSERT failing in here leaves only this helper, not the test that called it.
    void open_and_type(const QString& text) {
        if (!view->navigator().palette_open()) window->key(Qt::Key_K, Qt::ControlModifier);
        window->settle();
        ASSERT_TRUE(view->navigator().palette_open());
        window->type_text(text);
        window->settle();
    }
    /// The row the palette highlights now.
    const ui::PaletteEntry& highlighted() {
        // With no row selected, a negative index turns into a huge unsigned one and at() throws
        // instead of reading outside the list.
        return rows().entries().at(static_cast<std::size_t>(rows().selected()));
    }

    static inline StandIn* server = nullptr;
};

TEST_F(PaletteWindow, OpensPlaysQueuesNextAndPreviewsAThemeThatEscapeTakesBack) {
    // Held by value, so the comparisons below don't depend on the view keeping the same library
    // object.
    const Album album = view->library().library()->library.albums.at(3);
    open_and_type(QString::fromStdString(album.name));
    EXPECT_EQ(window->find("palette-input")->property("text").toString().toStdString(), album.name);
    // The album's own row comes first among the albums; move down to it.
    for (int i = 0; i < 18 && highlighted().album_id != album.id; ++i) window->key(Qt::Key_Down);
    // The loop also ends after 18 presses without a match, so the row has to be checked before
    // Return runs it.
    ASSERT_EQ(highlighted().album_id, album.id);
    window->key(Qt::Key_Return);
    window->settle();
    EXPECT_FALSE(view->navigator().palette_open());
    EXPECT_EQ(view->navigator().current(), NavTarget(AlbumPage{album.id}));

    open_and_type(QString::fromStdString(album.name));
    for (int i = 0; i < 18 && highlighted().album_id != album.id; ++i) window->key(Qt::Key_Down);
    // Qt maps ControlModifier to the Command key on macOS, which is why the message below shows ⌘.
    window->key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->playback().queue().items.empty(); }, 10000));
    EXPECT_EQ(view->playback().queue().items[0].album_id, album.id) << "⌘↵ plays the album";
    // Taken once the album is in the queue; the next step counts as done when the queue has grown
    // beyond this.
    const std::size_t before = view->playback().queue().items.size();

    const Album other = view->library().library()->library.albums.at(5);
    open_and_type(QString::fromStdString(other.name));
    for (int i = 0; i < 18 && highlighted().album_id != other.id; ++i) window->key(Qt::Key_Down);
    window->key(Qt::Key_Return, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->playback().queue().items.size() > before; }, 10000));
    const PlayQueue& queue = view->playback().queue();
    // "Next" is the place right after the current entry, not the end of the queue: with current at
    // 0, the other album has to start at 1.
    EXPECT_EQ(queue.items.at(*queue.current + 1).album_id, other.id) << "⌥↵ queues the album next";

    // Read before the preview starts, so that Escape can be checked against the scheme that was
    // really in use.
    const ColorScheme saved = view->preferences().prefs().scheme;
    open_and_type("theme nord");
    ASSERT_EQ(highlighted().kind, "THEME");
    // Merely highlighting a theme row applies it as a preview. The preview is kept apart from the
    // saved preference, and -1 stands for no preview.
    EXPECT_EQ(view->appearance().scheme_preview(), static_cast<int>(ColorScheme::Nord)) << "shown at once";
    EXPECT_EQ(ui::Theme::instance().scheme(), static_cast<int>(ColorScheme::Nord));
    window->key(Qt::Key_Escape);
    window->settle();
    EXPECT_FALSE(view->navigator().palette_open());
    EXPECT_EQ(view->appearance().scheme_preview(), -1);
    EXPECT_EQ(view->preferences().prefs().scheme, saved);
    EXPECT_EQ(ui::Theme::instance().scheme(), static_cast<int>(saved));

    // The same row again, this time ended with Return: now the preference itself changes and a
    // toast names the theme.
    open_and_type("theme nord");
    window->key(Qt::Key_Return);
    EXPECT_EQ(view->preferences().prefs().scheme, ColorScheme::Nord) << "confirmed, it stays";
    EXPECT_EQ(view->notices().toast(), "Theme: Nord");
}

TEST_F(PaletteWindow, DownAndUpStopAtTheEndsAndAnEmptyListRunsNothing) {
    open_and_type("");
    const int count = rows().count();
    window->key(Qt::Key_Up);
    EXPECT_EQ(rows().selected(), 0);
    // Three presses more than there are rows: with 18 rows, 21 presses must still leave the
    // selection at 17, neither wrapping round nor running past the end.
    for (int i = 0; i < count + 3; ++i) window->key(Qt::Key_Down);
    EXPECT_EQ(rows().selected(), count - 1);
    // The palette is still open with an empty input, so this only types. No row matches, and
    // Return then has nothing to run and must leave the palette open.
    open_and_type("zzqqxxjj");
    EXPECT_EQ(rows().count(), 0);
    EXPECT_TRUE(window->find("palette-empty")->isVisible());
    EXPECT_EQ(window->find("palette-count")->property("text").toString(), "0 results");
    window->key(Qt::Key_Return);
    EXPECT_TRUE(view->navigator().palette_open());
}

// A closed palette holds nothing, neither its rows nor its items, whatever the preferences or the
// library do meanwhile; opening it again shows the rows of an empty query at once.
TEST_F(PaletteWindow, KeepsNothingWhileClosedAndBuildsItsRowsOnOpening) {
    open_and_type("");
    // The number of rows for an empty query; reopening must give it again, and not the rows of the
    // album name typed next.
    const int commands = rows().count();
    ASSERT_GT(commands, 0);
    window->type_text(QString::fromStdString(view->library().library()->library.albums.at(3).name));
    window->settle();
    ASSERT_GT(rows().count(), 0);
    window->key(Qt::Key_Escape);
    window->settle();
    // find_if_made returns null for an item that doesn't exist, so this shows that the items are
    // gone and not just hidden.
    EXPECT_EQ(window->find_if_made("palette-backdrop"), nullptr);
    EXPECT_EQ(window->find_if_made("palette-list"), nullptr);
    // A preference changed while the palette is closed must not make it build rows again.
    view->preferences().set_density(2);
    window->settle();

    open_and_type("");
    EXPECT_EQ(window->find("palette-input")->property("text").toString(), "");
    EXPECT_EQ(rows().count(), commands);
    EXPECT_EQ(window->find("palette-count")->property("text").toString(),
              QString("%1 results").arg(commands));

    // A track's row still plays its track, though closing dropped the rows it came from.
    const std::size_t position = 7;
    const Track track = view->library().library()->tracks.tracks.at(position);
    window->type_text(qt(track.title));
    window->settle();
    for (int i = 0; i < 18 && highlighted().track_index != position; ++i) window->key(Qt::Key_Down);
    // track_index is the track's position in the library's list, so it identifies the row even if
    // two tracks share a title.
    ASSERT_EQ(highlighted().track_index, position);
    window->key(Qt::Key_Return);
    EXPECT_FALSE(view->navigator().palette_open());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->playback().queue().items.empty(); }, 10000));
    EXPECT_EQ(view->playback().queue().items.at(0).track_id, track.id);
}

// The cases run in order in one window and build on each other: "Play Random Album" fills the
// queue that the similar tracks and the rating need, and "Sleep Timer: Off" ends the timer set
// just before it. Moving a case can change what its condition sees.
TEST_F(PaletteWindow, EveryCommandDoesItsJob) {
    Navigator& nav = view->navigator();
    Playback& playback = view->playback();
    // A reference, not a copy: the conditions below run after their command and have to read the
    // changed value.
    const Prefs& prefs = view->preferences().prefs();
    const auto toast = [&] { return view->notices().toast().toStdString(); };
    // Only the type of the argument counts. It selects the variant's alternative, so the value
    // passed is never compared.
    const auto on = [&](auto page) { return std::holds_alternative<decltype(page)>(nav.current()); };
    struct Case {
        std::string title;
        std::function<bool()> done;
    };
    // The two toggles are compared with their values from before the run, so the test needn't know
    // the defaults.
    const bool eq_before = prefs.eq.enabled;
    const bool ink_before = prefs.sleeve_ink;
    const std::vector<Case> cases{
        {"Settings", [&] { return on(SettingsPage{}); }},
        {"Now Playing View", [&] { return on(ListeningPage{}); }},
        {"Mini Player", [&] { return view->mini_player().state() != MiniWindowState::Closed; }},
        {"Unplayed Albums",
         [&] {
             // The type is checked first, because std::get throws if another page is open.
             return on(BrowseState{}) &&
                    std::get<BrowseState>(nav.current()).scope.kind == BrowseScope::Kind::Unplayed;
         }},
        {"Random Album", [&] { return on(AlbumPage{}); }},
        {"Play Random Album", [&] { return !playback.queue().items.empty(); }},
        {"Play Similar Tracks",
         [&] { return toast().find("similar") != std::string::npos || !playback.queue().items.empty(); }},
        {"Rate Playing Track: 3 Stars",
         // The short demo tracks may run into the next one meanwhile: the rated one is in the queue.
         [&] {
             return std::ranges::any_of(playback.queue().items, [&](const QueueItem& item) {
                 return view->edits().track_rating(item.track_id) == 3;
             });
         }},
        {"Reset Playback Speed", [&] { return toast() == "Speed: 1.0x"; }},
        {"Cycle ReplayGain Mode",
         [&] { return prefs.replay_gain == ReplayGainMode::Track && toast() == "ReplayGain: Track"; }},
        {"Equalizer", [&] { return nav.eq_open(); }},
        {"Toggle Equalizer", [&] { return prefs.eq.enabled != eq_before; }},
        {"Toggle Light / Dark Mode",
         [&] { return prefs.scheme == ColorScheme::PlainLight && toast() == "Theme: Plain Light"; }},
        {"Toggle Queue Drawer", [&] { return nav.queue_open(); }},
        {"Toggle Dynamic Accent", [&] { return prefs.sleeve_ink != ink_before; }},
        {"Keyboard Shortcuts", [&] { return nav.shortcuts_open(); }},
        {"View: Table",
         [&] { return on(BrowseState{}) && nav.browse_view_mode() == static_cast<int>(ViewMode::Table); }},
        {"Toggle Shuffle", [&] { return playback.shuffle(); }},
        {"Cycle Repeat", [&] { return playback.repeat() == static_cast<int>(RepeatMode::All); }},
        {"Resync Library", [&] { return toast() == "Syncing library from Navidrome…"; }},
        {"Sleep Timer: 30 Minutes", [&] { return playback.sleep_timer().mode == SleepMode::Minutes; }},
        {"Sleep Timer: End of Track", [&] { return playback.sleep_timer().mode == SleepMode::EndOfTrack; }},
        {"Sleep Timer: Off", [&] { return playback.sleep_timer().mode == SleepMode::Off; }},
        {"Server Connection…", [&] { return nav.server_setup_open(); }},
        {"Go to Tracks", [&] { return on(TracksView{}); }},
        {"Go to Labels", [&] { return nav.current() == NavTarget(SectionKind::Labels); }},
        {"Go to Artists", [&] { return nav.current() == NavTarget(SectionKind::Artists); }},
        {"Go to Albums", [&] { return on(BrowseState{}); }},
        {"Density: Spacious",
         [&] { return prefs.density == Density::Spacious && toast() == "Density: Spacious"; }},
    };
    for (const Case& c : cases) {
        // What a command opened over the window is put away first.
        while (nav.collapse()) {
        }
        window->settle();
        open_and_type(QString::fromStdString(c.title));
        const auto& entries = rows().entries();
        // The search is fuzzy, so the typed title may bring other rows too, and not necessarily
        // below it. The exact title is looked up, then stepped to with Down.
        const auto found = std::ranges::find(entries, c.title, &ui::PaletteEntry::title);
        ASSERT_NE(found, entries.end()) << c.title;
        for (int i = 0; i < 18 && highlighted().title != c.title; ++i) window->key(Qt::Key_Down);
        window->key(Qt::Key_Return);
        // Polls the condition while events are processed, for up to five seconds: some commands
        // finish at once, others after an answer from the server.
        EXPECT_TRUE(QTest::qWaitFor(c.done, 5000)) << c.title;
        EXPECT_FALSE(nav.palette_open()) << c.title;
    }
}

}  // namespace
}  // namespace vantor::test
