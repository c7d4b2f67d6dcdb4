import QtQuick
import Vantor

// The keys of a list whose rows have a menu. The menu key and Shift+F10 ask for the current row's
// menu, as a right click on that row does: the row's `menu_requested(row, at)` with a point under
// its start; the list hands its keys on to `press` from its own key handler. A click on a row, by
// either button, goes through `hold` first, so that the list takes the keys at that row, and a
// menu opened there gives them back to it when it closes.
QtObject {
    required property ListView list_view

    function press(event) {
        const row = list_view.currentItem
        if (!row || !KeyboardUse.opens_menu(event.key, event.modifiers)) return
        row.menu_requested(list_view.currentIndex, row.mapToItem(null, Theme.rem(2), row.height))
        event.accepted = true
    }

    /// Makes `index` the list's current row and gives the list the keys.
    function hold(index) {
        list_view.currentIndex = index
        list_view.forceActiveFocus(Qt.MouseFocusReason)
    }
}
