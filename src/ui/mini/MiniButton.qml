import QtQuick
import Vantor

// A square icon button of the mini player; its press never moves the window.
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
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    Accessible.role: Accessible.Button
}
