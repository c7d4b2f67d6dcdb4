/*
 * Filters the window's events before its items see them and decides who gets each key press. Mouse
 * back and forward and the Tab keys are dealt with first, then an open popup, then an open tag
 * editor or playlist dialog, then Escape in a text field; what is left goes through match_key() to
 * run(). Returning true consumes the event and false lets it travel on to the focused item. run()
 * also takes an action by its number, carries it out on the view's controllers and announces it
 * with `triggered`. Nothing is filtered until both the window and the view are set.
 */
#include "ui/shell/key_dispatcher.hpp"

#include "ui/shell/menu_jump.hpp"
#include "ui/theme/color_scheme.hpp"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>

#include <fmt/format.h>

#include <cmath>

namespace vantor::ui {

namespace {

/// The field that holds the focus, by the name it gives itself ("search-input" is "search").
QString field_name(const QQuickItem* item) {
    QString name = item->objectName();
    // The suffix has six characters. A name without it, such as one ending in "filter", comes back
    // unchanged.
    if (name.endsWith(QLatin1String("-input"))) name.chop(6);
    return name;
}

/// Home, End, or a letter or digit typed without Ctrl or Alt: the keys that move a menu's highlight
/// straight to an entry.
std::optional<MenuJump> menu_jump_of(const QKeyEvent& press) {
    // The keypad flag is left out of the mask, so Home and End on the keypad count as well.
    const Qt::KeyboardModifiers held =
        press.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (press.key() == Qt::Key_Home && held == Qt::NoModifier) return MenuJump{MenuJump::First};
    if (press.key() == Qt::Key_End && held == Qt::NoModifier) return MenuJump{MenuJump::Last};
    const QString text = press.text();
    // Shift is allowed, since it only makes a capital. Keys that give no text, such as the arrows,
    // fail the length test, and so does a character that takes two UTF-16 units.
    if ((held & ~Qt::ShiftModifier) != Qt::NoModifier || text.size() != 1 || !text[0].isLetterOrNumber()) {
        return std::nullopt;
    }
    return MenuJump{MenuJump::Letter, text[0]};
}

/// The menu whose rows are below `item`: a menu's popup holds its rows, and each knows its menu.
QObject* menu_below(const QQuickItem* item) {
    for (QQuickItem* child : item->childItems()) {
        // Matched by class name, as this Qt class has no public header. inherits() also accepts
        // types derived from it in QML. The first row found, depth first, settles the answer.
        if (child->inherits("QQuickMenuItem")) return child->property("menu").value<QObject*>();
        if (QObject* menu = menu_below(child)) return menu;
    }
    return nullptr;
}

}  // namespace

KeyDispatcher::KeyDispatcher(QObject* parent) : QObject(parent) {}

void KeyDispatcher::set_view(VantorView* view) {
    // Setting the same view again emits nothing, so bindings on it aren't run for no reason.
    if (view_ == view) return;
    view_ = view;
    emit view_changed();
}

void KeyDispatcher::set_window(QQuickWindow* window) {
    if (window_ == window) return;
    // The old window must be let go of before the pointer changes, for afterwards nothing here
    // knows it. Passing null just detaches the filter.
    if (window_ != nullptr) window_->removeEventFilter(this);
    window_ = window;
    if (window_ != nullptr) window_->installEventFilter(this);
    emit window_changed();
}

// The text controls of Qt Quick Controls derive from these two classes, so they count too.
bool KeyDispatcher::text_input_has_focus() const {
    const QQuickItem* focused = window_ != nullptr ? window_->activeFocusItem() : nullptr;
    return focused != nullptr &&
           (focused->inherits("QQuickTextInput") || focused->inherits("QQuickTextEdit"));
}

// Walks from the focused item up to the root, and the nearest mark decides. An item without the
// property gives an invalid value, which reads as false.
bool KeyDispatcher::focus_takes_side_arrows() const {
    // The grid, or the row of it that holds the keys.
    for (const QQuickItem* item = window_ != nullptr ? window_->activeFocusItem() : nullptr; item != nullptr;
         item = item->parentItem()) {
        // A panel that the grid shows among its rows has controls of its own, which leave them.
        if (item->property("keeps_tab_stops").toBool()) return false;
        if (item->property("takes_side_arrows").toBool()) return true;
    }
    return false;
}

// Keeps Tab inside the nearest popup or panel marked `keeps_tab`. False means that the focus is in
// neither, and the caller tries its other Tab rules.
bool KeyDispatcher::tab_within_overlay(bool forward) {
    QQuickItem* focused = window_ != nullptr ? window_->activeFocusItem() : nullptr;
    QQuickItem* overlay = focused;
    while (overlay != nullptr && !overlay->property("keeps_tab").toBool() &&
           !overlay->inherits("QQuickPopupItem"))
        overlay = overlay->parentItem();
    if (overlay == nullptr) return false;
    // The window's chain goes round every control: the next one that is the overlay's.
    QQuickItem* next = focused->nextItemInFocusChain(forward);
    // Skips controls outside the overlay until one inside it turns up or the chain is back at its
    // start. The limit of 1000 steps ends the search if the chain never returns to the focused
    // item.
    for (int steps = 0; next != nullptr && next != focused && !overlay->isAncestorOf(next) && steps < 1000;
         ++steps)
        next = next->nextItemInFocusChain(forward);
    const bool inside = next != nullptr && overlay->isAncestorOf(next);
    // A menu steps through its items as the arrows do.
    if (focused->inherits("QQuickMenuItem") || (!inside && overlay->inherits("QQuickPopupItem"))) {
        // sendEvent() delivers this before it returns, so the event can live on the stack. It
        // passes through this filter again: with a popup focused, jump_in_menu() finds no jump in
        // an arrow key and returns false, and so the menu gets it.
        QKeyEvent step(QEvent::KeyPress, forward ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(window_, &step);
    } else if (inside) {
        next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    // True even if the focus didn't move, as when a panel holds the focus itself and has no
    // control to go to; otherwise Tab would leave the overlay.
    return true;
}

// Shift+Tab from the first control inside a tab stop, such as a list, goes back to that tab stop.
bool KeyDispatcher::back_to_holder() {
    QQuickItem* focused = window_ != nullptr ? window_->activeFocusItem() : nullptr;
    if (focused == nullptr || !focused->activeFocusOnTab()) return false;
    const QQuickItem* previous = focused->nextItemInFocusChain(false);
    for (QQuickItem* above = focused->parentItem(); above != nullptr; above = above->parentItem()) {
        if (!above->activeFocusOnTab() || !above->isVisible()) continue;
        // An earlier control in the same holder comes first, so this leaves the press to the
        // ordinary order. Only when the previous stop lies outside does the holder get the focus.
        if (previous != nullptr && above->isAncestorOf(previous)) return false;
        // Let go first, or the list would hand the keys straight back to the control inside it.
        focused->setFocus(false);
        above->forceActiveFocus(Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

// Gives Tab a place to go when the focus rests on something that is no tab stop and lies in none.
// If the item or one of its ancestors is a stop, the press is left to the normal handling.
bool KeyDispatcher::tab_from_page(bool forward) {
    QQuickItem* focused = window_ != nullptr ? window_->activeFocusItem() : nullptr;
    if (focused == nullptr || focused == window_->contentItem()) return false;
    for (const QQuickItem* above = focused; above != nullptr; above = above->parentItem()) {
        if (above->activeFocusOnTab()) return false;
    }
    QQuickItem* next = focused->nextItemInFocusChain(forward);
    if (next == nullptr || next == focused) return false;
    next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool KeyDispatcher::popup_has_focus() const {
    for (const QQuickItem* item = window_ != nullptr ? window_->activeFocusItem() : nullptr; item != nullptr;
         item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem")) return true;
    }
    return false;
}

bool KeyDispatcher::jump_in_menu(const QKeyEvent& press) {
    // A field in a popup keeps its letters.
    const auto jump = text_input_has_focus() ? std::nullopt : menu_jump_of(press);
    // Starts at the focused item and climbs to the popup that holds it.
    QQuickItem* popup = window_ != nullptr ? window_->activeFocusItem() : nullptr;
    while (popup != nullptr && !popup->inherits("QQuickPopupItem")) popup = popup->parentItem();
    QObject* menu = jump && popup != nullptr ? menu_below(popup) : nullptr;
    if (menu == nullptr) return false;
    const int count = menu->property("count").toInt();
    std::vector<MenuEntry> entries;
    // A negative count would turn into a huge size when converted, so it is raised to 0 first.
    entries.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int index = 0; index < count; ++index) {
        QQuickItem* item = nullptr;
        // If there is no item at the index, `item` stays null and an entry that can't be selected
        // is still added, so that positions in `entries` remain the menu's own indices.
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
        const bool selectable =
            item != nullptr && item->isVisible() && item->isEnabled() && item->activeFocusOnTab();
        entries.push_back({item != nullptr ? item->property("label").toString() : QString(), selectable});
    }
    // `jump` surely holds a value here, because `menu` is null without one.
    if (const auto target = menu_jump_target(entries, menu->property("currentIndex").toInt(), *jump)) {
        menu->setProperty("currentIndex", *target);
    }
    // The press is consumed even when no entry fits, so a letter that leads nowhere goes no
    // further.
    return true;
}

bool KeyDispatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || view_ == nullptr) return false;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // The comma runs the navigation and then returns true, so the items below never see this
        // button.
        if (press->button() == Qt::BackButton) return view_->navigator().go_back(), true;
        if (press->button() == Qt::ForwardButton) return view_->navigator().go_forward(), true;
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    if (press->key() == Qt::Key_Tab || press->key() == Qt::Key_Backtab) {
        // Shift+Tab may arrive as Backtab or as Tab with Shift held; both go backwards.
        const bool forward = press->key() == Qt::Key_Tab && !press->modifiers().testFlag(Qt::ShiftModifier);
        // The order counts: an overlay has to claim Tab before the page rules can move the focus
        // out of it. If all three decline, Qt moves the focus itself.
        return tab_within_overlay(forward) || (!forward && back_to_holder()) || tab_from_page(forward);
    }
    // An open menu keeps its other keys: the arrows, Enter and Escape are its own.
    if (popup_has_focus()) return jump_in_menu(*press);
    const bool in_input = text_input_has_focus();
    // The tag editor and the playlist dialog keep every key but the window, history, track and
    // volume commands while they are open.
    if (view_->tag_editor().is_open() || view_->playlist_dialog().is_open()) {
        const auto action = match_key(press->keyCombination(), in_input);
        // Any press that isn't an allowed command returns false and reaches the dialog: Ctrl+W
        // closes the window, while Space goes to the control that has the focus.
        return action && runs_over_modals(*action) && run(static_cast<int>(*action));
    }
    // The table's Escape doesn't hold inside a text field, so match_key() would find nothing; the
    // field's own Escape is handled here.
    if (in_input && press->key() == Qt::Key_Escape && press->modifiers() == Qt::NoModifier) {
        QQuickItem* field = window_->activeFocusItem();
        const QString name = field_name(field);
        // A page's filter field is emptied as it is let go of.
        if (!view_->navigator().input_escape(name) && name.endsWith(QLatin1String("filter"))) {
            field->setProperty("text", QString());
        }
        return true;
    }
    // A grid moves its tile sideways where the bare arrows seek elsewhere.
    const bool side_arrow = press->key() == Qt::Key_Left || press->key() == Qt::Key_Right;
    // Returning false hands the arrow to the grid. With Shift held the test fails, and the press
    // goes on to the large seek.
    if (side_arrow && press->modifiers() == Qt::NoModifier && focus_takes_side_arrows()) return false;
    const auto action = match_key(press->keyCombination(), in_input);
    // False from run() lets the key travel on, as with Up while the palette is closed.
    return action && run(static_cast<int>(*action));
}

// The player keeps the one level that un-muting brings back, whether the keys, the slider or the
// bar's button last set it.
void KeyDispatcher::step_volume(float delta) {
    Playback& playback = view_->playback();
    playback.slide_volume(playback.volume() + delta);
    // The level is read back from the player rather than worked out here, so the toast shows what
    // the player holds. Rounding keeps a float slightly below a whole percent from showing one too
    // low.
    view_->notices().show_toast(
        fmt::format("Volume {}%", static_cast<int>(std::lround(playback.volume() * 100.0F))));
}

bool KeyDispatcher::run(int value) {
    // The number is checked before it is cast, so the switch and action_name() never get one
    // outside the enum.
    if (view_ == nullptr || value < 0 || static_cast<std::size_t>(value) >= action_count) return false;
    const auto action = static_cast<Action>(value);
    Navigator& navigator = view_->navigator();
    Playback& playback = view_->playback();
    Preferences& preferences = view_->preferences();
    Notices& notices = view_->notices();
    // A preference of 5 gives 5 seconds for the small seek and 6 times that, 30, for the large
    // one. A preference of 0 gives 1 and 6.
    const double step = std::max<double>(preferences.prefs().seek_step_secs, 1.0);
    // Must be called after the change, as it reads the scheme at the moment of the call.
    const auto theme_toast = [&] {
        notices.show_toast(fmt::format("Theme: {}", scheme_info(preferences.prefs().scheme).name));
    };

    // There is no default case: an enumerator without one would do nothing here, yet still emit
    // `triggered` and consume the key.
    switch (action) {
        using enum Action;
        case PaletteUp:
        case PaletteDown:
        case PaletteConfirm:
        case PalettePlay:
        case PaletteNext:
            // Closed, the palette leaves these keys to the lists and fields.
            if (!navigator.palette_open()) return false;
            // The palette does the work; this only passes on which of the five actions was
            // pressed.
            emit palette_key(value);
            break;
        case Quit: emit quit_requested(); break;
        case CloseWindow:
            if (window_ != nullptr) window_->close();
            break;
        case Back: navigator.go_back(); break;
        case Forward: navigator.go_forward(); break;
        case FocusSearch: navigator.focus_search(); break;
        case OpenPalette: navigator.toggle_palette(); break;
        case OpenSettings: navigator.toggle_settings(); break;
        case ToggleListening: navigator.toggle_listening(); break;
        case NextTrack: playback.next_track(); break;
        case PrevTrack: playback.previous_track(); break;
        case VolUp: step_volume(0.05F); break;
        case VolDown: step_volume(-0.05F); break;
        case TogglePlayPause: playback.toggle_play_pause(); break;
        case ToggleQueue: navigator.toggle_queue(); break;
        case ToggleShuffle:
            playback.toggle_shuffle();
            // Read after the toggle, so the toast names the new state.
            notices.show_toast(playback.shuffle() ? "Shuffle ON" : "Shuffle OFF");
            break;
        case CycleRepeat: {
            playback.cycle_repeat();
            static constexpr std::array<const char*, 3> texts{"Repeat OFF", "Repeat All", "Repeat One"};
            // The repeat mode picks the text by its number, 0 to 2. The clamp keeps any other
            // number from making at() throw.
            notices.show_toast(texts.at(static_cast<std::size_t>(std::clamp(playback.repeat(), 0, 2))));
            break;
        }
        case CycleTheme:
            // Steps to the next scheme and wraps: from number scheme_count - 1 the remainder is 0.
            // This needs the schemes to be numbered from 0 without gaps.
            preferences.update_prefs([](Prefs& prefs) {
                prefs.scheme =
                    static_cast<ColorScheme>((static_cast<unsigned>(prefs.scheme) + 1) % scheme_count);
                prefs.flip_back.reset();
            });
            theme_toast();
            break;
        case FlipPolarity:
            preferences.flip_polarity();
            theme_toast();
            break;
        case ToggleShortcuts: navigator.toggle_shortcuts(); break;
        case ToggleMute: playback.toggle_mute(); break;
        case SeekBack: playback.seek_relative(-step); break;
        case SeekForward: playback.seek_relative(step); break;
        case SeekBackLarge: playback.seek_relative(-6 * step); break;
        case SeekForwardLarge: playback.seek_relative(6 * step); break;
        case ViewGrid: navigator.set_browse_view_mode(static_cast<int>(ViewMode::Grid)); break;
        case ViewContact: navigator.set_browse_view_mode(static_cast<int>(ViewMode::Contact)); break;
        case ViewTable: navigator.set_browse_view_mode(static_cast<int>(ViewMode::Table)); break;
        case ViewSplit: navigator.set_browse_view_mode(static_cast<int>(ViewMode::Split)); break;
        case PitchDown: playback.nudge_speed(-Playback::speed_key_step); break;
        case PitchUp: playback.nudge_speed(Playback::speed_key_step); break;
        case PitchReset:
            playback.set_speed(false, 1.0F);
            notices.show_toast("Speed: 1.0x");
            break;
        case Collapse:
            // The offline question stands over everything else.
            if (!view_->offline().close_offline_confirm()) navigator.collapse();
            break;
        // No keystroke is bound to this action, so it comes here by its number and not through
        // match_key().
        case OpenServerSetup: navigator.open_server_setup(); break;
        case StarPlayingTrack: view_->star_playing_track(); break;
        case SurpriseAlbum: playback.surprise_album(false); break;
        case PlaySurpriseAlbum: playback.surprise_album(true); break;
        case NewPlaylistAction: view_->playlist_dialog().open_new_playlist(); break;
        case ToggleMiniPlayer: view_->mini_player().toggle(); break;
    }
    // Emitted after the action has run, with its full name, such as "vantor::ToggleMute". A
    // palette key turned away above has already returned and is not announced.
    emit triggered(
        QString::fromUtf8(action_name(action).data(), static_cast<qsizetype>(action_name(action).size())));
    return true;
}

}  // namespace vantor::ui
