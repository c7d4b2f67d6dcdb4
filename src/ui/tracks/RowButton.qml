import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// A small chip of a row that shows while the row is hovered, and keeps its place while it doesn't.
Rectangle {
    id: button
    required property string label
    property bool shown: true
    signal clicked

    implicitWidth: caption.implicitWidth + 2 * Theme.rem(0.375)
    implicitHeight: caption.implicitHeight + 2 * Theme.rem(0.125)
    opacity: shown ? 1 : 0
    color: Theme.raised
    border.width: 1
    border.color: area.containsMouse ? Theme.accent : Theme.border

    Kit.Label {
        id: caption
        anchors.centerIn: parent
        font.family: Theme.compact_family
        size: 10
        font.weight: Font.DemiBold
        text: button.label
        color: area.containsMouse ? Theme.text : Theme.muted
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    Accessible.role: Accessible.Button
    Accessible.name: label
}
