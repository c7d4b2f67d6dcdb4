import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// One fact of the signal panel: its key at the left, its value at the right.
Item {
    id: row
    property string key
    property string value
    property bool emphasised: false

    implicitHeight: Math.max(key_label.implicitHeight, value_label.implicitHeight)

    Kit.Label {
        id: key_label
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        mono: true
        size: 10
        text: row.key
        color: Theme.muted
    }
    Kit.Label {
        id: value_label
        objectName: row.objectName + "-value"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: Math.min(implicitWidth, row.width - key_label.width - Theme.rem(0.75))
        horizontalAlignment: Text.AlignRight
        mono: true
        size: 11
        text: row.value
        font.weight: row.emphasised ? Font.DemiBold : Font.Normal
        color: row.emphasised ? Theme.accent : Theme.text
    }
}
