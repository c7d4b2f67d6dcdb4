/*
 * Holds the window's key table and turns key presses into actions by it. match_key() walks the
 * table, has parse_keystroke() read each written keystroke as a Qt key and modifiers, and returns
 * the action of the first binding that fits. The names and the rows of the keyboard reference lie
 * in tables beside it, tied to the Action enumerators by position or by template argument. The
 * tables are compile-time constants, and the spans handed out point straight into them. Hints are
 * written with the Mac's symbols and put into words by platform_key_hint() on other systems.
 */
#include "ui/shell/actions.hpp"

#include "base/text.hpp"

#include <QStringList>

#include <array>

namespace vantor::ui {

namespace {

using enum Action;
constexpr auto anywhere = KeyContext::Anywhere;
constexpr auto not_in_input = KeyContext::NotInInput;

// The 43 entries stand for 42 actions: ToggleShortcuts has two, as the question mark may arrive as
// its own key or as Shift with the slash, and OpenServerSetup has none. That action_count is also
// 43 is a coincidence, so the two numbers must be kept apart. Too many entries for the size fail
// to compile; too few leave empty keystrokes at the end, which parse to nothing and are skipped.
constexpr std::array<KeyBinding, 43> bindings{{
    {"cmd-q", Quit, anywhere},
    {"cmd-w", CloseWindow, anywhere},
    {"cmd-[", Back, anywhere},
    {"cmd-]", Forward, anywhere},
    {"cmd-f", FocusSearch, anywhere},
    {"cmd-k", OpenPalette, anywhere},
    {"cmd-n", NewPlaylistAction, anywhere},
    {"cmd-,", OpenSettings, anywhere},
    {"cmd-l", ToggleListening, anywhere},
    {"cmd-shift-m", ToggleMiniPlayer, anywhere},
    {"cmd-right", NextTrack, anywhere},
    {"cmd-left", PrevTrack, anywhere},
    {"cmd-up", VolUp, anywhere},
    {"cmd-down", VolDown, anywhere},
    {"up", PaletteUp, anywhere},
    {"down", PaletteDown, anywhere},
    {"enter", PaletteConfirm, anywhere},
    {"cmd-enter", PalettePlay, anywhere},
    {"alt-enter", PaletteNext, anywhere},
    {"space", TogglePlayPause, not_in_input},
    {"q", ToggleQueue, not_in_input},
    {"f", StarPlayingTrack, not_in_input},
    {"s", ToggleShuffle, not_in_input},
    {"r", CycleRepeat, not_in_input},
    {"t", CycleTheme, not_in_input},
    {"shift-t", FlipPolarity, not_in_input},
    {"d", SurpriseAlbum, not_in_input},
    {"shift-d", PlaySurpriseAlbum, not_in_input},
    {"?", ToggleShortcuts, not_in_input},
    {"shift-/", ToggleShortcuts, not_in_input},
    {"m", ToggleMute, not_in_input},
    {"left", SeekBack, not_in_input},
    {"right", SeekForward, not_in_input},
    {"shift-left", SeekBackLarge, not_in_input},
    {"shift-right", SeekForwardLarge, not_in_input},
    {"1", ViewGrid, not_in_input},
    {"2", ViewContact, not_in_input},
    {"3", ViewTable, not_in_input},
    {"4", ViewSplit, not_in_input},
    {"[", PitchDown, not_in_input},
    {"]", PitchUp, not_in_input},
    {"\\", PitchReset, not_in_input},
    {"escape", Collapse, not_in_input},
}};

// Indexed by the number of the Action, so the order must be that of the enum. TogglePlayPause, for
// example, is number 19 and its name stands at index 19. A name put in the wrong place compiles
// and gives every action after it a wrong name.
constexpr std::array<std::string_view, action_count> names{
    "Quit",
    "CloseWindow",
    "Back",
    "Forward",
    "FocusSearch",
    "OpenPalette",
    "NewPlaylistAction",
    "OpenSettings",
    "ToggleListening",
    "ToggleMiniPlayer",
    "NextTrack",
    "PrevTrack",
    "VolUp",
    "VolDown",
    "PaletteUp",
    "PaletteDown",
    "PaletteConfirm",
    "PalettePlay",
    "PaletteNext",
    "TogglePlayPause",
    "ToggleQueue",
    "StarPlayingTrack",
    "ToggleShuffle",
    "CycleRepeat",
    "CycleTheme",
    "FlipPolarity",
    "SurpriseAlbum",
    "PlaySurpriseAlbum",
    "ToggleShortcuts",
    "ToggleMute",
    "SeekBack",
    "SeekForward",
    "SeekBackLarge",
    "SeekForwardLarge",
    "ViewGrid",
    "ViewContact",
    "ViewTable",
    "ViewSplit",
    "PitchDown",
    "PitchUp",
    "PitchReset",
    "Collapse",
    "OpenServerSetup",
};

// Each distinct list of actions becomes an array of its own with static storage, so the spans that
// covers() makes from it stay valid for the whole run.
template <Action... actions>
constexpr std::array<Action, sizeof...(actions)> acts{actions...};

template <Action... actions>
constexpr std::span<const Action> covers() {
    // The span carries its length at run time, which lets rows with one, three or four actions
    // share the one ReferenceRow type.
    return std::span<const Action>(acts<actions...>);
}

// The keys are written with the Mac's symbols. The preview row lists no action, because it
// describes a click with the mouse and the key table has nothing for it.
constexpr std::array<ReferenceRow, 13> navigation_rows{{
    {"⌘K", "Command palette", covers<OpenPalette>()},
    {"⌘F", "Search", covers<FocusSearch>()},
    {"⌥-Click", "Preview track at 35%", {}},
    {"⌘L / ⇧⌘M", "Now Playing view / Mini player", covers<ToggleListening, ToggleMiniPlayer>()},
    {"D / ⇧D", "Random album / Play random", covers<SurpriseAlbum, PlaySurpriseAlbum>()},
    {"⌘[ / ⌘]", "Back / Forward", covers<Back, Forward>()},
    {"1 · 2 · 3 · 4", "Grid · Contact · Table · Split",
     covers<ViewGrid, ViewContact, ViewTable, ViewSplit>()},
    {"Esc", "Stop preview / Close", covers<Collapse>()},
    {"↑ / ↓ · Enter", "Palette: choose / open", covers<PaletteUp, PaletteDown, PaletteConfirm>()},
    {"⌘Enter / ⌥Enter", "Palette: play / play next", covers<PalettePlay, PaletteNext>()},
    {"⌘,", "Settings", covers<OpenSettings>()},
    {"?", "This reference", covers<ToggleShortcuts>()},
    {"⌘W / ⌘Q", "Close window / Quit", covers<CloseWindow, Quit>()},
}};

constexpr std::array<ReferenceRow, 10> playback_rows{{
    {"Space", "Play / Pause", covers<TogglePlayPause>()},
    {"[ / ]", "Speed -0.5% / +0.5%", covers<PitchDown, PitchUp>()},
    {"\\", "Reset speed (1.0x)", covers<PitchReset>()},
    {"⌘← / ⌘→", "Previous / Next track", covers<PrevTrack, NextTrack>()},
    {"← / →", "Seek -5s / +5s", covers<SeekBack, SeekForward>()},
    {"⇧← / ⇧→", "Seek -30s / +30s", covers<SeekBackLarge, SeekForwardLarge>()},
    {"Q · S · R · M", "Queue · Shuffle · Repeat · Mute",
     covers<ToggleQueue, ToggleShuffle, CycleRepeat, ToggleMute>()},
    {"F / ⌘N", "Favourite track / New playlist", covers<StarPlayingTrack, NewPlaylistAction>()},
    {"T / ⇧T", "Next theme / Toggle dark mode", covers<CycleTheme, FlipPolarity>()},
    {"⌘↑ / ⌘↓", "Volume up / down", covers<VolUp, VolDown>()},
}};

/// The command key of the table: Command on the Mac, where Qt calls it Control; Ctrl elsewhere.
constexpr Qt::KeyboardModifier command_modifier = Qt::ControlModifier;

// Names that aren't a letter or digit have to be in this table; an unknown name such as "home", or
// an empty one, gives none. "enter" means the Return key, and match_key() turns the keypad's Enter
// into that before it compares.
std::optional<Qt::Key> named_key(std::string_view name) {
    struct Named {
        std::string_view name;
        Qt::Key key;
    };
    static constexpr std::array<Named, 16> keys{{
        {"left", Qt::Key_Left},
        {"right", Qt::Key_Right},
        {"up", Qt::Key_Up},
        {"down", Qt::Key_Down},
        {"enter", Qt::Key_Return},
        {"space", Qt::Key_Space},
        {"escape", Qt::Key_Escape},
        {"[", Qt::Key_BracketLeft},
        {"]", Qt::Key_BracketRight},
        {"\\", Qt::Key_Backslash},
        {",", Qt::Key_Comma},
        {"/", Qt::Key_Slash},
        {"?", Qt::Key_Question},
        {"-", Qt::Key_Minus},
        {"=", Qt::Key_Equal},
        {".", Qt::Key_Period},
    }};
    for (const Named& each : keys) {
        if (each.name == name) return each.key;
    }
    if (name.size() == 1 && is_ascii_letter(name[0])) {
        // Qt numbers the letter keys in a row from Key_A, so "q" is Key_A + 16, which is Key_Q.
        // Either case gives the same key; Shift has to be written as a modifier.
        return static_cast<Qt::Key>(Qt::Key_A + (ascii_lower(name[0]) - 'a'));
    }
    if (name.size() == 1 && is_ascii_digit(name[0])) return static_cast<Qt::Key>(Qt::Key_0 + (name[0] - '0'));
    return std::nullopt;
}

}  // namespace

std::span<const KeyBinding> key_bindings() {
    return bindings;
}

std::span<const ReferenceRow> reference_rows(int section) {
    // Section 0 is navigation; any other number, negative ones included, gives the playback rows.
    if (section == 0) return navigation_rows;
    return playback_rows;
}

std::string_view action_name(Action action) {
    // Built once, on the first call, and kept, since the views returned point into these strings.
    // A number outside the enum makes at() throw std::out_of_range.
    static const auto full = [] {
        std::array<std::string, action_count> full;
        for (std::size_t i = 0; i < action_count; ++i) full[i] = "vantor::" + std::string(names[i]);
        return full;
    }();
    return full.at(static_cast<std::size_t>(action));
}

bool runs_over_modals(Action action) {
    switch (action) {
        case Quit:
        case CloseWindow:
        case Back:
        case Forward:
        case ToggleMiniPlayer:
        case NextTrack:
        case PrevTrack:
        case VolUp:
        case VolDown: return true;
        // A new action stays barred while a dialog is open until it is listed above.
        default: return false;
    }
}

// Takes modifiers off the front until the key is left. "cmd-shift-m" loses "cmd", then "shift",
// and the loop stops at "m", giving Ctrl and Shift with Key_M. "cmd-" leaves an empty key and so
// gives none.
std::optional<QKeyCombination> parse_keystroke(std::string_view keystroke) {
    Qt::KeyboardModifiers modifiers;
    std::string_view rest = keystroke;
    // The last part is the key, which may itself be "-" only in a one-part keystroke.
    while (rest.size() > 1) {
        const auto dash = rest.find('-');
        // A key name without a dash, such as "left", is left whole for named_key().
        if (dash == std::string_view::npos || dash == 0) break;
        const std::string_view part = rest.substr(0, dash);
        if (part == "cmd") {
            modifiers |= command_modifier;
        } else if (part == "shift") {
            modifiers |= Qt::ShiftModifier;
        } else if (part == "alt") {
            modifiers |= Qt::AltModifier;
        } else if (part == "ctrl") {
            // The same Qt modifier as "cmd", so "ctrl-k" and "cmd-k" would be one keystroke and
            // the earlier entry of the table would win.
            modifiers |= Qt::ControlModifier;
        } else {
            return std::nullopt;
        }
        rest.remove_prefix(dash + 1);
    }
    const auto key = named_key(rest);
    if (!key) return std::nullopt;
    return QKeyCombination(modifiers, *key);
}

std::optional<Action> match_key(QKeyCombination pressed, bool in_input) {
    Qt::Key key = pressed.key();
    // A field keeps its editing keys: with Ctrl, the arrows move by words there.
    if (in_input && (key == Qt::Key_Left || key == Qt::Key_Right) &&
        pressed.keyboardModifiers().testFlag(Qt::ControlModifier)) {
        // "cmd-right" and "cmd-left" hold anywhere, so without this a Ctrl+Right meant for the
        // text would skip to the next track.
        return std::nullopt;
    }
    // The keypad's Enter is Enter; its digits are digits.
    if (key == Qt::Key_Enter) key = Qt::Key_Return;
    // Drops the keypad and Meta flags, which no binding names. A 1 from the keypad carries the
    // keypad flag and would otherwise never equal the plain "1" of the table.
    const Qt::KeyboardModifiers modifiers =
        pressed.keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    for (const KeyBinding& binding : bindings) {
        if (in_input && binding.context == KeyContext::NotInInput) continue;
        const auto wanted = parse_keystroke(binding.keystroke);
        if (!wanted || wanted->key() != key) continue;
        Qt::KeyboardModifiers needed = wanted->keyboardModifiers();
        // A symbol typed with Shift, such as "?", matches with or without it.
        const bool shifted_symbol = key == Qt::Key_Question;
        // Modifiers must agree exactly, so Shift+Left is SeekBackLarge and never SeekBack. For the
        // question mark Shift alone is forgiven: Ctrl+Shift+? still has Ctrl left over and doesn't
        // match.
        if (modifiers == needed || (shifted_symbol && (modifiers & ~Qt::ShiftModifier) == needed)) {
            return binding.action;
        }
    }
    return std::nullopt;
}

QString platform_key_hint(std::string_view hint) {
#ifdef __APPLE__
    return QString::fromUtf8(hint.data(), static_cast<qsizetype>(hint.size()));
#else
    const QString text = QString::fromUtf8(hint.data(), static_cast<qsizetype>(hint.size()));
    QString out;
    QStringList modifiers;
    // Symbols are gathered until another character comes, then written in one go. For "⇧⌘M" the
    // list holds Shift and Ctrl when M arrives; they are put in order as "Ctrl+Shift+", and M
    // follows.
    const auto flush_modifiers = [&] {
        if (modifiers.isEmpty()) return;
        // The usual order of the words: Ctrl, Alt, Shift.
        QStringList ordered;
        for (const char* word : {"Ctrl", "Alt", "Shift"}) {
            if (modifiers.contains(QLatin1String(word))) ordered << QLatin1String(word);
        }
        out += ordered.join('+') + '+';
        // Emptied so that a second keystroke in the same hint starts afresh: "⌘[ / ⌘]" becomes
        // "Ctrl+[ / Ctrl+]".
        modifiers.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The three code points tested are the command, option and shift symbols, in that order.
        if (c == QChar(0x2318)) {
            modifiers << QStringLiteral("Ctrl");
        } else if (c == QChar(0x2325)) {
            modifiers << QStringLiteral("Alt");
        } else if (c == QChar(0x21E7)) {
            modifiers << QStringLiteral("Shift");
        } else {
            // A dash right after a modifier only joins it to what follows, and the plus sign takes
            // its place: "⌥-Click" becomes "Alt+Click". This must be worked out before the flush
            // empties the list. Other dashes are copied.
            const bool joined = !modifiers.isEmpty() && c == '-';
            flush_modifiers();
            if (!joined) out += c;
        }
    }
    // A hint that ends in a symbol still has it waiting here; "⌘" alone becomes "Ctrl+".
    flush_modifiers();
    return out;
#endif
}

}  // namespace vantor::ui
