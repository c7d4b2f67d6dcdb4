import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// One column of the keyboard reference: its heading, then a row per key.
Column {
    id: section
    property string title
    property var rows: []
    required property ShellState shell
    spacing: Theme.rem(0.25)

    Item {
        width: parent.width
        height: heading.implicitHeight + Theme.rem(0.25) + Theme.rem(0.125)
        SectionLabel {
            id: heading
            text: section.title
        }
        Rectangle {
            y: heading.implicitHeight + Theme.rem(0.25)
            width: parent.width
            height: 1
            color: Theme.border
        }
    }

    Repeater {
        model: section.rows
        Item {
            required property var modelData
            width: section.width
            height: 26

            Kit.Label {
                anchors { left: parent.left; right: key.left; rightMargin: Theme.rem(1); verticalCenter: parent.verticalCenter }
                size: Theme.rem(0.75)
                text: modelData[1]
            }
            KeyCap {
                id: key
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                label: section.shell.key_hint(modelData[0])
                text_color: Theme.accent
                fill: Theme.muted_background
            }
        }
    }
}
