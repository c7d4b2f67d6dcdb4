/*
 * Scans the entries for the one a key press lands on: from the front for Home, from the back for
 * End, and for a letter once round the menu from the entry after the current one.
 */
#include "ui/shell/menu_jump.hpp"

#include <algorithm>

namespace vantor::ui {

namespace {

QChar first_letter(const QString& label) {
    const auto found = std::ranges::find_if(label, [](QChar c) { return c.isLetterOrNumber(); });
    return found == label.end() ? QChar() : found->toCaseFolded();
}

}  // namespace

std::optional<int> menu_jump_target(std::span<const MenuEntry> entries, int current, MenuJump jump) {
    const int count = static_cast<int>(entries.size());
    const auto selectable = [&](int index) { return entries[static_cast<std::size_t>(index)].selectable; };
    switch (jump.kind) {
        case MenuJump::First:
            for (int index = 0; index < count; ++index) {
                if (selectable(index)) return index;
            }
            return std::nullopt;
        case MenuJump::Last:
            for (int index = count - 1; index >= 0; --index) {
                if (selectable(index)) return index;
            }
            return std::nullopt;
        case MenuJump::Letter: break;
    }
    const QChar wanted = jump.letter.toCaseFolded();
    // With five entries and current 3 the steps try 4, 0, 1, 2, 3, so the current entry comes last
    // and is kept when it alone fits. From -1 they begin at 0. An empty menu never enters the
    // loop, so nothing is divided by zero.
    const int start = std::clamp(current, -1, count - 1);
    for (int step = 1; step <= count; ++step) {
        const int index = (start + step) % count;
        if (selectable(index) && first_letter(entries[static_cast<std::size_t>(index)].label) == wanted) {
            return index;
        }
    }
    return std::nullopt;
}

}  // namespace vantor::ui
