// Home, End and a first letter move an open menu's highlight straight to an entry.

#include "ui/shell/menu_jump.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vantor::ui {
namespace {

TEST(MenuJump, LandsOnlyOnEntriesThatCanBeChosenAndGoesRoundByLetter) {
    // By index, only 1, 2, 4 and 6 can be chosen, so First gives 1 and Last gives 6, not the
    // disabled 0 and 7.
    const std::vector<MenuEntry> entries = {
        {"Hidden", false},   {"Play album"},        {"Play next"},    {"", false},
        {"+ New playlist…"}, {"play later", false}, {"Add to queue"}, {"Pick cover", false},
    };
    struct Case {
        int current;
        MenuJump jump;
        std::optional<int> expected;
    };
    // A letter search starts after the current entry, ignores case and wraps: from 2, 'p' passes
    // the disabled 5 and 7 and lands on 1. From 4, 'n' comes back to 4, whose leading "+ " is
    // skipped.
    const std::vector<Case> cases = {
        {-1, {MenuJump::First}, 1},
        {4, {MenuJump::First}, 1},
        {-1, {MenuJump::Last}, 6},
        {-1, {MenuJump::Letter, 'p'}, 1},
        {1, {MenuJump::Letter, 'P'}, 2},
        {2, {MenuJump::Letter, 'p'}, 1},
        {-1, {MenuJump::Letter, 'n'}, 4},
        {4, {MenuJump::Letter, 'n'}, 4},
        {6, {MenuJump::Letter, 'h'}, std::nullopt},
        {6, {MenuJump::Letter, 'z'}, std::nullopt},
    };
    for (const Case& one : cases) {
        EXPECT_EQ(menu_jump_target(entries, one.current, one.jump), one.expected)
            << "from " << one.current << ", letter " << one.jump.letter.toLatin1();
    }
    // With no entry to choose, or no entries at all, there is no target.
    const std::vector<MenuEntry> closed = {{"Play", false}};
    EXPECT_EQ(menu_jump_target(closed, -1, {MenuJump::First}), std::nullopt);
    EXPECT_EQ(menu_jump_target({}, -1, {MenuJump::Letter, 'p'}), std::nullopt);
}

}  // namespace
}  // namespace vantor::ui
