import QtQuick
import Vantor

// One row of the sidebar. The chosen row is bold with a 2 px accent bar at its left edge; the label
// keeps its place either way.
Rectangle {
    id: entry
    property string label
    property bool selected: false
    signal clicked
    signal menu_requested(real x, real y)

    implicitHeight: 29
    implicitWidth: caption.implicitWidth + 2 * Theme.rem(1)
    color: !selected && area.containsMouse ? Theme.hover : "transparent"

    Rectangle {
        visible: entry.selected
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: 2
        color: Theme.accent
    }

    Label {
        id: caption
        anchors {
            left: parent.left
            right: parent.right
            leftMargin: Theme.rem(1)
            rightMargin: Theme.rem(1)
            verticalCenter: parent.verticalCenter
        }
        text: entry.label
        size: 13
        font.weight: entry.selected ? Font.DemiBold : Font.Normal
        color: entry.selected || area.containsMouse ? Theme.text : Theme.muted
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => mouse.button === Qt.RightButton ? entry.menu_requested(mouse.x, mouse.y) : entry.clicked()
    }

    // Tab reaches it, Enter presses it, and the accent frame marks it while it has the keys; the
    // arrows step to the entry above or below.
    activeFocusOnTab: true
    readonly property string key_group: "sidebar"
    function step(forward) {
        const next = nextItemInFocusChain(forward)
        if (next && next.key_group === key_group) next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }
    Keys.onUpPressed: step(false)
    Keys.onDownPressed: step(true)
    // The menu key and Shift+F10 ask for its menu, as a right click does.
    Keys.onPressed: event => {
        if (KeyboardUse.opens_menu(event.key, event.modifiers)) {
            event.accepted = true
            menu_requested(Theme.rem(1), height)
            return
        }
        event.accepted = KeyboardUse.presses(event.key, event.modifiers)
        if (event.accepted) clicked()
    }
    FocusFrame {}

    Accessible.role: Accessible.ListItem
    Accessible.name: label
    Accessible.selected: selected
    Accessible.onPressAction: clicked()
}
