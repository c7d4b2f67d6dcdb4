import QtQuick
import Vantor

// One choice of a settings row or a toggle, in monospace; the chosen one is underlined in the accent.
Item {
    id: button
    property string label
    property bool selected: false
    signal clicked

    implicitWidth: caption.implicitWidth + 2 * Theme.rem(0.5)
    implicitHeight: 26

    Label {
        id: caption
        anchors.centerIn: parent
        mono: true
        text: button.label
        size: 10.5
        font.weight: button.selected ? Font.DemiBold : Font.Normal
        color: button.selected || area.containsMouse ? Theme.text : Theme.muted
    }

    Rectangle {
        visible: button.selected
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.accent
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }

    // Tab reaches it, Enter presses it, and the accent frame marks it while it has the keys.
    activeFocusOnTab: true
    Keys.onPressed: event => {
        event.accepted = KeyboardUse.presses(event.key, event.modifiers)
        if (event.accepted) clicked()
    }
    FocusFrame {}

    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: clicked()
}
