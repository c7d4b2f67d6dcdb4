import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The short message of the window, in the lower right corner above every dialog.
Item {
    id: toast
    required property Notices notices

    anchors.fill: parent
    z: 100

    Rectangle {
        id: pill
        objectName: "toast-pill"
        visible: toast.notices.toast_shown
        anchors { right: parent.right; bottom: parent.bottom; rightMargin: 16; bottomMargin: 102 }
        // Padding on both sides, the dot and the gap after it; the pill is at most 560 px wide.
        readonly property real chrome: 2 * Theme.rem(0.875) + 5 + Theme.rem(0.5)
        readonly property real text_room: 560 - chrome
        width: Math.min(message.implicitWidth, text_room) + chrome
        height: Math.max(message.height, 5) + 2 * Theme.rem(0.5)
        color: Theme.card
        border.width: 1
        border.color: Theme.border

        Rectangle {
            z: -1
            x: 4
            y: 4
            width: parent.width
            height: parent.height
            color: Theme.shadow
        }
        Rectangle {
            width: 2
            height: parent.height
            color: Theme.border
        }
        Rectangle {
            id: dot
            x: Theme.rem(0.875)
            anchors.verticalCenter: parent.verticalCenter
            width: 5
            height: 5
            color: Theme.accent
        }
        Kit.Label {
            id: message
            objectName: "toast-text"
            x: dot.x + dot.width + Theme.rem(0.5)
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, pill.text_room)
            mono: true
            size: Theme.rem(0.75)
            font.weight: Font.Medium
            wrapMode: Text.Wrap
            maximumLineCount: 100
            elide: Text.ElideNone
            text: toast.notices.toast
        }
    }
}
