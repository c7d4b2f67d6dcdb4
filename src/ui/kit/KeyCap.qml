import QtQuick
import Vantor

// A key badge such as "ESC" or "Ctrl+,".
Rectangle {
    id: cap
    property string label
    property color text_color: Theme.muted
    implicitWidth: caption.implicitWidth + 2 * Theme.rem(0.375)
    implicitHeight: 17
    color: Theme.raised
    border.width: 1
    border.color: Theme.border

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
