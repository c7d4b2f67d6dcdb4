import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The lasting message of the window, along its bottom edge, with the way to the server dialog.
Rectangle {
    id: bar
    required property VantorView view
    readonly property string message: view.notices.server_status

    objectName: "status-bar"
    visible: message.length > 0
    height: visible ? Math.max(text.implicitHeight, button.height) + 2 * Theme.rem(0.375) + 1 : 0
    color: Theme.status_background

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.border
    }

    Kit.Label {
        id: text
        objectName: "status-text"
        anchors {
            left: parent.left
            right: button.visible ? button.left : parent.right
            leftMargin: Theme.rem(1)
            rightMargin: Theme.rem(0.75)
            verticalCenter: parent.verticalCenter
        }
        mono: true
        size: Theme.rem(0.75)
        font.weight: Font.DemiBold
        color: Theme.status_foreground
        text: bar.message
    }

    Rectangle {
        id: button
        objectName: "status-server-btn"
        // A track that couldn't play is no matter for the server's settings.
        visible: bar.view.notices.status_names_server
        anchors { right: parent.right; rightMargin: Theme.rem(1); verticalCenter: parent.verticalCenter }
        width: caption.implicitWidth + 2 * Theme.rem(0.625)
        height: caption.implicitHeight + 2 * Theme.rem(0.125)
        color: Theme.background
        opacity: area.containsMouse ? 0.9 : 1

        Kit.Label {
            id: caption
            anchors.centerIn: parent
            mono: true
            size: Theme.rem(0.75)
            font.weight: Font.DemiBold
            text: "Configure Server…"
        }
        ClickArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: bar.view.navigator.open_server_setup()
        }
        Accessible.role: Accessible.Button
        Accessible.name: caption.text
        Accessible.onPressAction: bar.view.navigator.open_server_setup()
    }
}
