import QtQuick
import Vantor

// The pointer's area of a control that is not one of the kit's buttons, which the keys reach too:
// Tab stops on it, the accent frame marks it, and Return, Enter or Space without a modifier press
// it as a click does. A row of a list, or of a control that Tab stops at, is left out of Tab, since
// that holds the keys and goes through its rows with the arrows; a panel that a list shows inline
// keeps its stops. A press of the keys comes to `onClicked` as a click with no mouse event.
MouseArea {
    id: area
    /// Whether Tab stops here; off inside a list's rows and inside another stop.
    property bool tab_stop: !in_list_row()
    /// Whether the control is filled with the accent, which the frame must stand out from.
    property bool on_accent: false
    /// How far the frame stands off the area: a text's letters reach its edges, where a frame on the
    /// edge would touch them, as a button's padding keeps it off its label.
    property real frame_outset: parent instanceof Text ? KeyboardUse.frame_room : 0
    function in_list_row() {
        for (let above = parent; above; above = above.parent) {
            if (above.keeps_tab_stops === true) return false
            if (above instanceof ListView || above instanceof GridView || above.activeFocusOnTab) return true
        }
        return false
    }

    hoverEnabled: true
    cursorShape: Qt.PointingHandCursor
    activeFocusOnTab: tab_stop && enabled
    Keys.onPressed: event => {
        if (!KeyboardUse.presses(event.key, event.modifiers)) return
        event.accepted = true
        area.clicked(null)
    }
    FocusFrame {
        on_accent: area.on_accent
        outset: area.frame_outset
    }
}
