import QtQuick
import Vantor

// A history button of the navigation bar; at the end of the history it is dimmed and still takes
// its click, which then changes nothing.
Rectangle {
    id: button
    property int icon
    property bool enabled_look: true
    property string accessible_name
    signal clicked

    width: 26
    height: 26
    color: enabled_look && area.containsMouse ? Theme.hover : "transparent"

    IconImage {
        anchors.centerIn: parent
        icon: button.icon
        size: 15
        color: button.enabled_look ? Theme.text : Theme.alpha(Theme.muted, 0.32)
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: button.enabled_look
        cursorShape: button.enabled_look ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: button.clicked()
    }

    // Tab reaches it, Enter presses it, and the accent frame marks it while it has the keys.
    activeFocusOnTab: enabled_look
    Keys.onPressed: event => {
        event.accepted = KeyboardUse.presses(event.key, event.modifiers)
        if (event.accepted) clicked()
    }
    FocusFrame {}

    Accessible.role: Accessible.Button
    Accessible.name: accessible_name
    Accessible.onPressAction: clicked()
}
