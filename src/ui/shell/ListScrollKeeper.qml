import QtQuick
import Vantor

// Keeps a list's place in the navigation history: the first row in view and the offset into it,
// reported as the list moves and taken back, once the rows are laid out, when the history returns
// to the page.
QtObject {
    id: keeper
    required property ListView list
    required property Navigator navigator
    /// Where to go back to; -1 while there is nowhere.
    property int wanted_item: -1
    property real wanted_offset: 0
    property bool restoring: false

    function restore(offset, item) {
        // The top, where a list of new rows stands anyway: nothing waits for them, so a move made
        // as they arrive is not undone once they are laid out.
        if (item <= 0 && offset <= 0) {
            wanted_item = -1
            restoring = true
            if (list.count > 0) list.positionViewAtBeginning()
            restoring = false
            return
        }
        wanted_item = item
        wanted_offset = offset
        Qt.callLater(apply_restore)
    }
    function apply_restore() {
        if (wanted_item < 0 || list.count === 0) return
        restoring = true
        list.positionViewAtIndex(Math.min(wanted_item, list.count - 1), ListView.Beginning)
        list.contentY = Math.min(list.contentY + wanted_offset,
                                 Math.max(list.originY + list.contentHeight - list.height, list.originY))
        restoring = false
        wanted_item = -1
    }

    readonly property Connections moves: Connections {
        target: keeper.list
        function onContentYChanged() {
            if (keeper.restoring || keeper.wanted_item >= 0 || !keeper.list.visible) return
            const top = keeper.list.itemAt(0, keeper.list.contentY)
            keeper.navigator.note_scroll(top ? keeper.list.contentY - top.y : 0, top ? top.index : 0)
        }
        function onCountChanged() { Qt.callLater(keeper.apply_restore) }
    }
    readonly property Connections returns: Connections {
        target: keeper.navigator
        function onScroll_restore_requested(offset, list_item) { keeper.restore(offset, list_item) }
    }
    Component.onCompleted: restore(navigator.restore_offset, navigator.restore_item)
}
