import QtQuick
import Vantor

// What the keys do to a scrolling page: the control that has them is scrolled into view as they
// arrive, and so is the current row of a list that the page scrolls as a whole, as the arrows move
// it; Page Up, Page Down, Home and End scroll the page, which hands them on to `press` from its
// own key handler (a field keeps Home and End for its text).
Item {
    id: keys
    required property Flickable page
    readonly property real margin: Theme.rem(1)
    readonly property Item keys_at: Window.activeFocusItem
    readonly property Item keys_row: keys_at && keys_at.interactive === false && keys_at.currentItem
                                     ? keys_at.currentItem : null
    onKeys_atChanged: reveal(keys_row || keys_at)
    onKeys_rowChanged: reveal(keys_row || keys_at)

    function scroll_to(y) {
        const room = Math.max(page.contentHeight - page.height, 0)
        page.contentY = page.originY + Math.min(Math.max(y, 0), room)
    }
    // Whether the item is the page's own control: a list on the page that scrolls shows its own rows.
    function within(item) {
        for (let above = item; above; above = above.parent) {
            if (above === page.contentItem) return above !== item
            if ((above instanceof ListView || above instanceof GridView) && above !== item && above.interactive) return false
        }
        return false
    }
    function reveal(item) {
        if (!within(item)) return
        const top = item.mapToItem(page.contentItem, 0, 0).y - page.originY
        const bottom = top + Math.min(item.height, page.height - 2 * margin)
        const shown = page.contentY - page.originY
        if (top - margin < shown) scroll_to(top - margin)
        else if (bottom + margin > shown + page.height) scroll_to(bottom + margin - page.height)
    }
    function press(event) {
        const shown = page.contentY - page.originY
        const step = Math.max(page.height - 2 * margin, margin)
        if (event.modifiers !== Qt.NoModifier) return
        else if (event.key === Qt.Key_PageDown) scroll_to(shown + step)
        else if (event.key === Qt.Key_PageUp) scroll_to(shown - step)
        else if (event.key === Qt.Key_Home) scroll_to(0)
        else if (event.key === Qt.Key_End) scroll_to(page.contentHeight)
        else return
        event.accepted = true
    }
}
