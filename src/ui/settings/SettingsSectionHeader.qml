import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// A numbered heading over a section's rows, ruled below.
Item {
    id: header
    required property string number
    required property string title

    implicitHeight: group.height + Theme.rem(1.5) + Theme.rem(0.5) + 1

    Row {
        id: group
        y: Theme.rem(1.5)
        spacing: Theme.rem(0.5)
        Kit.Label {
            mono: true
            size: 11
            font.weight: Font.Bold
            color: Theme.accent
            text: header.number
        }
        Kit.Label {
            mono: true
            size: 11
            font.weight: Font.Bold
            text: header.title
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.text
    }
}
