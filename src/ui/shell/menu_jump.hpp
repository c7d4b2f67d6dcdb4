#pragma once

#include <QString>

#include <optional>
#include <span>

namespace vantor::ui {

/// An entry of an open menu as the keys see it: its label, and whether the highlight may rest on
/// it (a separator, a hidden entry or a disabled one may not).
struct MenuEntry {
    QString label;
    bool selectable = true;
};

/// The key that moves a menu's highlight straight to an entry: Home, End, or the first letter of
/// an entry's label.
struct MenuJump {
    enum Kind { First, Last, Letter } kind;
    QChar letter = {};
};

/// The entry the jump lands on: the first or the last that can be chosen, or for a letter the next
/// one after `current` (-1 for none) whose label starts with it, in any case, going round; a
/// label's first letter or digit counts, so "+ New playlist…" answers to N. None when no entry fits.
std::optional<int> menu_jump_target(std::span<const MenuEntry> entries, int current, MenuJump jump);

}  // namespace vantor::ui
