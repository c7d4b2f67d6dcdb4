/*
 * Presses keys in the player's window and checks which actions the dispatcher reports, what some
 * of them do to volume and theme, and when a text field or a dialog keeps them back. Tables of
 * key, modifiers and action name drive most of the tests, and a signal spy on the dispatcher
 * counts what fired. Each test opens the window and closes the server setup before it presses
 * anything, since that dialog would otherwise lie over the window.
 */
#include "ui/shell/actions.hpp"

#include "player_window.hpp"

#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

#include <set>

// The keys of the window, pressed as a user presses them.

namespace vantor::test {
namespace {

using Actions = PlayerWindow;

// One row of a key table. The action is written without its "vantor::" prefix, which the test adds
// when it compares.
struct Press {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* action;
};

// "cmd" is Ctrl off the Mac.
const Qt::KeyboardModifiers cmd = Qt::ControlModifier;
const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers none = Qt::NoModifier;

// All of these carry Ctrl, which is what lets them share letters and arrows with the single keys
// below: Ctrl+Q quits, while Q alone toggles the queue.
const std::vector<Press> anywhere_keys = {
    {Qt::Key_Q, cmd, "Quit"},
    {Qt::Key_BracketLeft, cmd, "Back"},
    {Qt::Key_BracketRight, cmd, "Forward"},
    {Qt::Key_F, cmd, "FocusSearch"},
    {Qt::Key_K, cmd, "OpenPalette"},
    {Qt::Key_N, cmd, "NewPlaylistAction"},
    {Qt::Key_Comma, cmd, "OpenSettings"},
    {Qt::Key_L, cmd, "ToggleListening"},
    {Qt::Key_M, cmd | shift, "ToggleMiniPlayer"},
    {Qt::Key_Right, cmd, "NextTrack"},
    {Qt::Key_Left, cmd, "PrevTrack"},
    {Qt::Key_Up, cmd, "VolUp"},
    {Qt::Key_Down, cmd, "VolDown"},
};

// Expected to act only while the palette is open.
const std::vector<Press> palette_keys = {
    {Qt::Key_Up, none, "PaletteUp"},
    {Qt::Key_Down, none, "PaletteDown"},
    {Qt::Key_Return, none, "PaletteConfirm"},
    {Qt::Key_Return, cmd, "PalettePlay"},
    {Qt::Key_Return, Qt::AltModifier, "PaletteNext"},
};

// Keys without Ctrl, which are also the ones that type text or move the cursor when a field has
// focus. Shift with the slash key may arrive as either Question or Slash, so both are listed for
// the same action.
const std::vector<Press> single_keys = {
    {Qt::Key_Space, none, "TogglePlayPause"},
    {Qt::Key_Q, none, "ToggleQueue"},
    {Qt::Key_F, none, "StarPlayingTrack"},
    {Qt::Key_S, none, "ToggleShuffle"},
    {Qt::Key_R, none, "CycleRepeat"},
    {Qt::Key_T, none, "CycleTheme"},
    {Qt::Key_T, shift, "FlipPolarity"},
    {Qt::Key_D, none, "SurpriseAlbum"},
    {Qt::Key_D, shift, "PlaySurpriseAlbum"},
    {Qt::Key_Question, shift, "ToggleShortcuts"},
    {Qt::Key_Slash, shift, "ToggleShortcuts"},
    {Qt::Key_M, none, "ToggleMute"},
    {Qt::Key_Left, none, "SeekBack"},
    {Qt::Key_Right, none, "SeekForward"},
    {Qt::Key_Left, shift, "SeekBackLarge"},
    {Qt::Key_Right, shift, "SeekForwardLarge"},
    {Qt::Key_1, none, "ViewGrid"},
    {Qt::Key_2, none, "ViewContact"},
    {Qt::Key_3, none, "ViewTable"},
    {Qt::Key_4, none, "ViewSplit"},
    {Qt::Key_BracketLeft, none, "PitchDown"},
    {Qt::Key_BracketRight, none, "PitchUp"},
    {Qt::Key_Backslash, none, "PitchReset"},
    {Qt::Key_Escape, none, "Collapse"},
};

TEST_F(Actions, EachKeyFiresItsActionOnce) {
    open();
    view().navigator().close_server_setup();
    QSignalSpy fired(&dispatcher(), &ui::KeyDispatcher::triggered);
    int presses = 0;
    const auto press = [&](const Press& each) {
        // An earlier key may have left the focus in a field, as FocusSearch does, and the next
        // single key would then be typed there.
        qml().root().forceActiveFocus();
        fired.clear();
        qml().key(each.key, each.modifiers);
        ++presses;
        // A failed assertion leaves only this lambda, so the rows after it are still tried, and an
        // empty spy is never asked for its first signal.
        ASSERT_EQ(fired.count(), 1) << each.action;
        EXPECT_EQ(fired.first().first().toString().toStdString(), std::string("vantor::") + each.action);
        // The new-playlist dialog keeps every key while it is open.
        view().playlist_dialog().close();
    };
    for (const Press& each : anywhere_keys) press(each);
    for (const Press& each : single_keys) press(each);
    for (const Press& each : palette_keys) {
        // A closed palette leaves these keys to the lists and fields.
        fired.clear();
        // Pressed once with the palette closed, where nothing may fire, and again through press
        // once it is open.
        qml().key(each.key, each.modifiers);
        EXPECT_EQ(fired.count(), 0) << each.action;
        view().navigator().toggle_palette();
        press(each);
        view().navigator().close_palette();
    }
    // The last, since the window is gone after it.
    press({Qt::Key_W, cmd, "CloseWindow"});
    EXPECT_FALSE(qml().window().isVisible());
    // Counts the calls of press: 13 anywhere keys, 24 single keys, 5 palette keys and the closing
    // one make 43. The number has to change with the tables.
    EXPECT_EQ(presses, 43);
}

TEST_F(Actions, TheKeyboardReferenceListsEveryKeyOfTheTable) {
    std::set<ui::Action> listed;
    for (const int section : {0, 1}) {
        // A row may stand for several actions, such as volume up and down, so their actions are
        // gathered into one set before the comparison.
        for (const ui::ReferenceRow& row : ui::reference_rows(section))
            listed.insert(row.actions.begin(), row.actions.end());
    }
    for (const ui::KeyBinding& binding : ui::key_bindings()) {
        EXPECT_TRUE(listed.contains(binding.action)) << binding.keystroke;
    }

    open();
    view().navigator().close_server_setup();
    qml().key(Qt::Key_Question, shift);
    qml().settle();
    // Walks all items below the section, using a vector as a stack, and looks for a visible one
    // whose text matches exactly. The depth at which a label sits therefore does not matter, but
    // the section itself must exist.
    const auto shows = [&](const char* section, const QString& text) {
        QQuickItem* column = qml().find(section);
        std::vector<QQuickItem*> items{column};
        while (!items.empty()) {
            QQuickItem* item = items.back();
            items.pop_back();
            if (item->isVisible() && item->property("text").toString() == text) return true;
            for (QQuickItem* child : item->childItems()) items.push_back(child);
        }
        return false;
    };
    EXPECT_TRUE(shows("shortcuts-playback", "Volume up / down"));
    EXPECT_TRUE(shows("shortcuts-playback", "Ctrl+↑ / Ctrl+↓"));
    EXPECT_TRUE(shows("shortcuts-navigation", "Settings"));
    EXPECT_TRUE(shows("shortcuts-navigation", "Ctrl+,"));
}

TEST_F(Actions, TypingInAFieldTriggersNone) {
    open();
    view().navigator().close_server_setup();
    QSignalSpy fired(&dispatcher(), &ui::KeyDispatcher::triggered);
    qml().click("search-input");
    for (const Press& each : single_keys) {
        // Escape types no character, so it is left out of the text check.
        if (each.key == Qt::Key_Escape) continue;
        qml().key(each.key, each.modifiers);
    }
    EXPECT_EQ(fired.count(), 0);
    // The test's key presses carry the unshifted character.
    const std::string typed = " qfsrttdd?/m1234[]\\";
    // Of the 23 keys pressed, the four arrows add nothing, which leaves 19 characters. Left and
    // Right cancel out, and so do their shifted forms, so the cursor is back behind the "m" with
    // nothing selected when the "1" is typed.
    EXPECT_EQ(text_of("search-input").toStdString(), typed);
    // The field's text searched as it was typed.
    EXPECT_EQ(view().navigator().search_query().toStdString(), typed);
}

TEST_F(Actions, AnOpenDialogKeepsItsKeysButNotTheWindowAndVolumeCommands) {
    open();
    view().navigator().close_server_setup();
    view().playback().set_volume(0.5F);
    view().playlist_dialog().open_new_playlist();
    // The spy starts after the dialog was opened, so that only the keys below are counted.
    QSignalSpy fired(&dispatcher(), &ui::KeyDispatcher::triggered);
    // Escape is the dialog's own, and closes it.
    for (const Press& each : single_keys) {
        if (each.key != Qt::Key_Escape) qml().key(each.key, each.modifiers);
    }
    qml().key(Qt::Key_F, cmd);
    qml().key(Qt::Key_K, cmd);
    EXPECT_EQ(fired.count(), 0);
    EXPECT_TRUE(view().playlist_dialog().is_open());

    qml().key(Qt::Key_Up, cmd);
    // One press moves the volume by 0.05.
    EXPECT_FLOAT_EQ(view().playback().volume(), 0.55F);
    qml().key(Qt::Key_Down, cmd);
    EXPECT_FLOAT_EQ(view().playback().volume(), 0.5F);
    // In the dialog's name field, Ctrl with an arrow still moves by words.
    qml().key(Qt::Key_Right, cmd);
    // The two are the volume keys; Ctrl+Right did not reach NextTrack.
    EXPECT_EQ(fired.count(), 2);
    EXPECT_TRUE(view().playlist_dialog().is_open());
}

TEST_F(Actions, TheVolumeAndThemeKeysSayWhatTheyDid) {
    open();
    view().navigator().close_server_setup();
    // One step up from 0.98 would be 1.03, so this checks that the volume stops at exactly 1.
    view().playback().set_volume(0.98F);
    qml().key(Qt::Key_Up, cmd);
    EXPECT_EQ(view().playback().volume(), 1.0F);
    EXPECT_EQ(view().notices().toast(), "Volume 100%");
    qml().key(Qt::Key_M);
    EXPECT_EQ(view().playback().volume(), 0.0F);
    qml().key(Qt::Key_M);
    EXPECT_EQ(view().playback().volume(), 1.0F);

    // The key and the bar's button bring back one level, whichever set it.
    qml().key(Qt::Key_Down, cmd);
    // Two steps down go from 1.0 to 0.9. The key then mutes and the button's call restores that
    // level. The subtraction is not exact in floating point, hence the looser comparison.
    qml().key(Qt::Key_Down, cmd);
    qml().key(Qt::Key_M);
    view().playback().toggle_mute();
    EXPECT_FLOAT_EQ(view().playback().volume(), 0.9F);
    view().playback().slide_volume(0.3F);
    // Sliding down to 0 counts as muting, so the M key brings back 0.3, the last level before it.
    view().playback().slide_volume(0.0F);
    qml().key(Qt::Key_M);
    EXPECT_FLOAT_EQ(view().playback().volume(), 0.3F);

    // No server was set up, so there is no album to pick and the key can only say so.
    qml().key(Qt::Key_D);
    EXPECT_EQ(view().notices().toast(), "Library is empty");

    const int scheme = static_cast<int>(view().preferences().prefs().scheme);
    // Nine presses go once round the schemes and end on the first one again.
    for (int i = 0; i < 9; ++i) qml().key(Qt::Key_T);
    EXPECT_EQ(static_cast<int>(view().preferences().prefs().scheme), scheme);
    // Shift+T swaps the dark scheme for its light partner, and the second press below swaps it
    // back. The screenshot has to be taken in between.
    qml().key(Qt::Key_T, shift);
    EXPECT_EQ(view().notices().toast(), "Theme: Plain Light");
    EXPECT_FALSE(ui::Theme::instance().dark());
    qml().save_screenshot("shell-light");
    qml().key(Qt::Key_T, shift);
    EXPECT_TRUE(ui::Theme::instance().dark());
}

}  // namespace
}  // namespace vantor::test
