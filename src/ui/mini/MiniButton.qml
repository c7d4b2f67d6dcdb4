import QtQuick
import Vantor

// A square icon button of the mini player; its press never moves the window. Tab reaches it, and
// Return or Enter presses it (Space is the window's play key).
Rectangle {
    id: button
    required property int icon
    signal clicked

    width: 26
    height: 26
    color: area.containsMouse ? Theme.hover : "transparent"

    IconImage {
        anchors.centerIn: parent
        icon: button.icon
        size: 13
        color: Theme.text
    }
    ClickArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
    Accessible.role: Accessible.Button
}
