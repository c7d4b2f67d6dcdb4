import QtQuick
import Vantor

// What follows the pointer while something is dragged: its name and, for several, a word on how
// many more there are.
Rectangle {
    id: ghost
    property string label
    property string detail

    implicitWidth: Math.min(row.implicitWidth + 2 * Theme.rem(0.625), 320)
    implicitHeight: 28
    color: Theme.raised
    border.width: 1
    border.color: Theme.accent

    Row {
        id: row
        anchors { left: parent.left; leftMargin: Theme.rem(0.625); verticalCenter: parent.verticalCenter }
        spacing: Theme.rem(0.5)
        Label {
            text: ghost.label
            size: 12
            width: Math.min(implicitWidth, 260)
        }
        Label {
            visible: text.length > 0
            mono: true
            size: 10
            text: ghost.detail
            color: Theme.accent
        }
    }
}
