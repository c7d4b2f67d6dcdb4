#pragma once

#include <QKeyCombination>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// Every key command of the window is one named action, bound to one or two keystrokes. One table
// gives them all, so that the dispatcher, the menus and the hints agree.

namespace vantor::ui {

enum class Action : std::uint8_t {
    Quit,
    CloseWindow,
    Back,
    Forward,
    FocusSearch,
    OpenPalette,
    NewPlaylistAction,
    OpenSettings,
    ToggleListening,
    ToggleMiniPlayer,
    NextTrack,
    PrevTrack,
    VolUp,
    VolDown,
    PaletteUp,
    PaletteDown,
    PaletteConfirm,
    PalettePlay,
    PaletteNext,
    TogglePlayPause,
    ToggleQueue,
    StarPlayingTrack,
    ToggleShuffle,
    CycleRepeat,
    CycleTheme,
    FlipPolarity,
    SurpriseAlbum,
    PlaySurpriseAlbum,
    ToggleShortcuts,
    ToggleMute,
    SeekBack,
    SeekForward,
    SeekBackLarge,
    SeekForwardLarge,
    ViewGrid,
    ViewContact,
    ViewTable,
    ViewSplit,
    PitchDown,
    PitchUp,
    PitchReset,
    Collapse,
    OpenServerSetup,
};

inline constexpr std::size_t action_count = 43;

/// Where a binding holds: everywhere, or only while no text field has the focus.
enum class KeyContext : std::uint8_t { Anywhere, NotInInput };

struct KeyBinding {
    /// As written in the table: "cmd-shift-m", "space", "?". "cmd" is Ctrl off macOS.
    std::string_view keystroke;
    Action action;
    KeyContext context;
};

/// The 43 bindings in the order they are installed: those without a context first.
std::span<const KeyBinding> key_bindings();

/// "vantor::TogglePlayPause".
std::string_view action_name(Action action);

/// A keystroke of the table as a key and its modifiers; none for one this system can't press.
std::optional<QKeyCombination> parse_keystroke(std::string_view keystroke);

/// The binding that a key press means, if any. `in_input` is whether a text field has the focus;
/// the field then keeps its own editing keys.
std::optional<Action> match_key(QKeyCombination pressed, bool in_input);

/// Whether the action works while the tag editor or a dialog holds the keys: the window, history,
/// track and volume commands, which no field or modal takes for itself.
bool runs_over_modals(Action action);

/// A row of the keyboard reference: the keys as the Mac writes them, what they do, and the actions
/// of the key table that the row stands for.
struct ReferenceRow {
    std::string_view keys;
    std::string_view description;
    std::span<const Action> actions;
};

/// The keyboard reference's two columns: navigation, then playback and appearance. The main keys
/// come first, then every other key of the table, so that each binding has a row.
std::span<const ReferenceRow> reference_rows(int section);

/// A key hint written with the command, option and shift symbols, in this system's words:
/// "⇧⌘M" is "Ctrl+Shift+M" off macOS.
QString platform_key_hint(std::string_view hint);

}  // namespace vantor::ui
