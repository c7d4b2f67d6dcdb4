import QtQuick
import Vantor

// A star that shows whether a release is a favourite, filled on the text colour while it is;
// the owner decides what a click does.
Rectangle {
    id: toggle
    required property bool starred
    signal toggled

    width: 30
    height: 26
    color: starred ? Theme.text : area.containsMouse ? Theme.hover : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: starred ? "Remove favourite" : "Favourite album"

    IconImage {
        anchors.centerIn: parent
        icon: toggle.starred ? Icon.StarFilled : Icon.Star
        size: 13
        color: toggle.starred ? Theme.background : Theme.accent
    }
    ClickArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: toggle.toggled()
    }
}
