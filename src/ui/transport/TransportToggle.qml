import QtQuick
import Vantor

// A square toggle of the transport row: tinted and marked underneath while on.
Rectangle {
    id: toggle
    required property int icon
    property bool on: false
    signal clicked

    width: 28
    height: 28
    color: on ? Theme.accent_tint : area.containsMouse ? Theme.hover : "transparent"

    IconImage {
        anchors.centerIn: parent
        icon: toggle.icon
        size: 14
        color: toggle.on ? Theme.accent : Theme.muted
    }

    Rectangle {
        visible: toggle.on
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 1 }
        width: 10
        height: 2
        color: Theme.accent
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: toggle.clicked()
    }

    // Tab reaches it, Enter presses it, and the accent frame marks it while it has the keys.
    activeFocusOnTab: true
    Keys.onPressed: event => {
        event.accepted = KeyboardUse.presses(event.key, event.modifiers)
        if (event.accepted) clicked()
    }
    FocusFrame {}

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: on
    Accessible.onPressAction: clicked()
}
