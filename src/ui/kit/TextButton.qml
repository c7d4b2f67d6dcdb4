import QtQuick
import Vantor

// A toolbar action in words. Emphasised, it is an inverted chip; otherwise muted, lit on hover.
Rectangle {
    id: button
    property string label
    property bool emphasised: false
    property real row_height: 26
    signal clicked

    readonly property bool hovered: area.containsMouse
    implicitWidth: caption.implicitWidth + 2 * Theme.rem(0.625)
    implicitHeight: row_height
    color: emphasised ? Theme.text : hovered ? Theme.hover : "transparent"

    Label {
        id: caption
        anchors.centerIn: parent
        visible: button.label.length > 0
        text: button.label
        size: Theme.rem(0.75)
        font.weight: button.emphasised ? Font.DemiBold : Font.Medium
        color: button.emphasised ? Theme.background : button.hovered ? Theme.text : Theme.muted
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
    Accessible.onPressAction: clicked()
}
