import QtQuick
import Vantor

// Keeps a page's scroll in the navigation history as an offset from its top: reported as the page
// moves, and taken back when the history returns to it, as soon as the content is tall enough.
// The same page shown for another entry (another album) takes that entry's place, or the top.
QtObject {
    id: keeper
    required property Flickable page
    required property Navigator navigator
    /// Where to go back to; -1 once there.
    property real wanted_offset: -1
    property bool restoring: false

    function restore(offset) {
        wanted_offset = offset
        apply_restore()
    }
    function apply_restore() {
        if (wanted_offset < 0) return
        const room = Math.max(page.contentHeight - page.height, 0)
        restoring = true
        page.contentY = page.originY + Math.min(wanted_offset, room)
        restoring = false
        if (room >= wanted_offset) wanted_offset = -1
    }

    readonly property Connections moves: Connections {
        target: keeper.page
        function onContentYChanged() {
            if (!keeper.restoring) keeper.navigator.note_scroll(keeper.page.contentY - keeper.page.originY, 0)
        }
        function onContentHeightChanged() { keeper.apply_restore() }
    }
    readonly property Connections returns: Connections {
        target: keeper.navigator
        function onScroll_restore_requested(offset) { keeper.restore(offset) }
    }
    Component.onCompleted: restore(navigator.restore_offset)
}
