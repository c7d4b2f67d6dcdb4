import QtQuick
import QtQuick.Layouts
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// One cache folder: what it is, how much it holds, and the button that empties it.
Item {
    id: row
    required property string button_name
    required property string label
    required property string detail
    required property string stats
    required property string button_label
    signal clear_clicked

    implicitHeight: line.implicitHeight + 2 * Theme.rem(0.75) + 1

    RowLayout {
        id: line
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; verticalCenterOffset: -0.5 }
        spacing: Theme.rem(1)
        Column {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: Theme.rem(0.125)
            Kit.Label { width: parent.width; size: 13; font.weight: Font.DemiBold; text: row.label }
            Kit.Label { width: parent.width; mono: true; size: 10.5; color: Theme.muted; text: row.detail }
        }
        Row {
            spacing: Theme.rem(0.75)
            Kit.Label {
                objectName: row.button_name + "-stats"
                anchors.verticalCenter: parent.verticalCenter
                mono: true
                size: 11
                color: Theme.muted
                text: row.stats
            }
            BorderedButton {
                objectName: row.button_name
                anchors.verticalCenter: parent.verticalCenter
                label: row.button_label
                onClicked: row.clear_clicked()
            }
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.border
    }
}
