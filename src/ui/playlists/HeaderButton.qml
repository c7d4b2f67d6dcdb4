import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// A button of the playlist header: the kit's text button with an icon after its label.
Rectangle {
    id: button
    property string label
    property bool emphasised: false
    property int icon: -1
    property real icon_size: 12
    signal clicked

    readonly property bool hovered: area.containsMouse
    implicitWidth: content.implicitWidth + 2 * Theme.rem(0.625)
    implicitHeight: 28
    color: emphasised ? Theme.text : hovered ? Theme.hover : "transparent"

    Row {
        id: content
        anchors.centerIn: parent
        spacing: Theme.rem(0.375)
        Kit.Label {
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            size: Theme.rem(0.75)
            font.weight: button.emphasised ? Font.DemiBold : Font.Medium
            color: button.emphasised ? Theme.background : button.hovered ? Theme.text : Theme.muted
        }
        IconImage {
            visible: button.icon >= 0
            anchors.verticalCenter: parent.verticalCenter
            icon: Math.max(button.icon, 0)
            size: button.icon_size
            color: button.emphasised ? Theme.background : Theme.muted
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }

    // Tab reaches it, Enter presses it, and the accent frame marks it while it has the keys.
    activeFocusOnTab: true
    Keys.onPressed: event => {
        event.accepted = KeyboardUse.presses(event.key, event.modifiers)
        if (event.accepted) clicked()
    }
    FocusFrame {}
}
