import QtQuick
import Vantor

// A square button of the bar that shows one icon and lights up under the pointer.
Rectangle {
    id: button
    required property int icon
    property real icon_size: 14.5
    property color icon_color: Theme.text
    property real size: 28
    signal clicked

    width: size
    height: size
    color: area.containsMouse ? Theme.hover : "transparent"

    IconImage {
        anchors.centerIn: parent
        icon: button.icon
        size: button.icon_size
        color: button.icon_color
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

    Accessible.role: Accessible.Button
    Accessible.onPressAction: clicked()
}
