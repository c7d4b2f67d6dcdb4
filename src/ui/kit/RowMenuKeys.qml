import QtQuick
import Vantor

// The menu key and Shift+F10 on a list with the keys ask for the current row's menu, as a right
// click on that row does: the row's `menu_requested(row, at)` with a point under its start. The
// list hands its keys on to `press` from its own key handler.
QtObject {
    required property ListView list_view

    function press(event) {
        const row = list_view.currentItem
        if (!row || !KeyboardUse.opens_menu(event.key, event.modifiers)) return
        row.menu_requested(list_view.currentIndex, row.mapToItem(null, Theme.rem(2), row.height))
        event.accepted = true
    }
}
