import QtQuick
import Vantor

// A key badge such as "ESC" or "Ctrl+,".
Rectangle {
    id: cap
    property string label
    property color text_color: Theme.muted
    property color fill: Theme.raised
    property color border_color: Theme.border
    implicitWidth: caption.implicitWidth + 2 * Theme.rem(0.375)
    implicitHeight: 17
    color: fill
    border.width: 1
    border.color: border_color

    Label {
        id: caption
        anchors.centerIn: parent
        mono: true
        text: cap.label
        size: 9.5
        font.weight: Font.DemiBold
        color: cap.text_color
    }
}
