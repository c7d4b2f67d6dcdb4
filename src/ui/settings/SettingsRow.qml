import QtQuick
import QtQuick.Layouts
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// One setting: its name and a line about it on the left, its control on the right, ruled below.
Item {
    id: row
    required property string label
    property string description
    default property alias control: slot.data

    implicitHeight: Math.max(texts.implicitHeight, slot.childrenRect.height) + 2 * Theme.rem(0.75) + 1

    RowLayout {
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; verticalCenterOffset: -0.5 }
        spacing: Theme.rem(1.5)

        Column {
            id: texts
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: Theme.rem(0.125)
            Kit.Label {
                width: parent.width
                size: 13
                font.weight: Font.DemiBold
                text: row.label
            }
            Kit.Label {
                width: parent.width
                visible: text.length > 0
                mono: true
                size: 10.5
                color: Theme.muted
                text: row.description
            }
        }

        Item {
            id: slot
            Layout.preferredWidth: childrenRect.width
            Layout.preferredHeight: childrenRect.height
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.border
    }
}
