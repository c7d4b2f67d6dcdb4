/*
 * Checks the shell's rules that need no window: the sidebar's width from its labels, the key hints
 * as shown off the Mac, and the table that turns keystrokes into actions. The tests call plain
 * functions and compare what they return, so they share no state and can run in any order.
 */
#include "base/unicode.hpp"
#include "ui/shell/actions.hpp"
#include "ui/shell/shell_state.hpp"

#include <gmock/gmock.h>

#include <set>

namespace vantor::ui {
namespace {

TEST(SidebarWidth, FollowsTheWidestLabelWithinItsBounds) {
    const auto width_of = [](std::vector<std::string> labels, double px_per_char) {
        return sidebar_width_for(labels,
                                 [&](const std::string& label) { return char_count(label) * px_per_char; });
    };
    // The longer label has 15 characters: 15 * 6 * 1.06 + 44 = 139.4, just under the lower bound
    // of 140.
    EXPECT_DOUBLE_EQ(width_of({"Albums", "Recently played"}, 6), 140);
    EXPECT_DOUBLE_EQ(width_of({std::string(20, 'x')}, 7), 20 * 7 * 1.06 + 44);
    // 40 * 5 * 1.06 + 44 = 256, which the upper bound cuts to 224.
    EXPECT_DOUBLE_EQ(width_of({std::string(40, 'x')}, 5), 224);

    // Only the 24 labels with the most characters are measured, so a short but wide one is left out.
    std::vector<std::string> labels(30, "abcdefghij");
    labels.emplace_back("WW");
    labels.emplace_back("");
    std::set<std::string> measured;
    sidebar_width_for(labels, [&](const std::string& label) {
        measured.insert(label);
        return 1.0;
    });
    // The set folds equal labels into one, so this shows which texts were measured, not how many
    // times.
    EXPECT_EQ(measured, std::set<std::string>{"abcdefghij"});
}

TEST(KeyHints, SayCtrlAltAndShiftOffTheMac) {
    // Ctrl comes before Shift though the Mac's signs stand the other way round, and the hyphen
    // before Click turns into a plus; arrows, digits and the backslash stay.
    const std::pair<const char*, const char*> cases[] = {
        {"⌘K", "Ctrl+K"},
        {"⌘L / ⇧⌘M", "Ctrl+L / Ctrl+Shift+M"},
        {"⌥-Click", "Alt+Click"},
        {"⇧← / ⇧→", "Shift+← / Shift+→"},
        {"1 · 2 · 3 · 4", "1 · 2 · 3 · 4"},
        {"\\", "\\"},
    };
    for (const auto& [mac, here] : cases) EXPECT_EQ(platform_key_hint(mac).toStdString(), here) << mac;
}

TEST(KeyBindings, AreFortyThreeForEveryActionButTheServerDialog) {
    std::set<Action> bound;
    int with_context = 0;
    for (const KeyBinding& binding : key_bindings()) {
        EXPECT_TRUE(parse_keystroke(binding.keystroke)) << binding.keystroke;
        bound.insert(binding.action);
        with_context += binding.context == KeyContext::NotInInput ? 1 : 0;
    }
    EXPECT_EQ(key_bindings().size(), 43U);
    EXPECT_EQ(with_context, 24);
    // An action with several keystrokes counts once in the set.
    EXPECT_EQ(bound.size(), action_count - 1);
    EXPECT_FALSE(bound.contains(Action::OpenServerSetup));

    // The keypad's Enter is Enter; a field keeps the single keys but not the command keys.
    EXPECT_EQ(match_key(QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter), false), Action::PaletteConfirm);
    EXPECT_EQ(match_key(QKeyCombination(Qt::Key_Space), true), std::nullopt);
    EXPECT_EQ(match_key(QKeyCombination(Qt::ControlModifier, Qt::Key_K), true), Action::OpenPalette);
    EXPECT_EQ(match_key(QKeyCombination(Qt::ControlModifier, Qt::Key_Right), true), std::nullopt);
    EXPECT_EQ(match_key(QKeyCombination(Qt::ControlModifier, Qt::Key_Right), false), Action::NextTrack);
    EXPECT_EQ(match_key(QKeyCombination(Qt::ShiftModifier, Qt::Key_T), false), Action::FlipPolarity);
    // The modifiers must match as a whole: Shift+T with Ctrl added is no longer Shift+T.
    EXPECT_EQ(match_key(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_T), false),
              std::nullopt);
}

}  // namespace
}  // namespace vantor::ui
