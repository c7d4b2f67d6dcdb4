import QtQuick
import Vantor

// The main Play action of a page: the accent block with the Play icon before its label.
Rectangle {
    id: button
    property string label: "Play"
    signal clicked

    implicitWidth: content.implicitWidth + 2 * Theme.rem(0.75)
    implicitHeight: 28
    color: Theme.accent
    opacity: area.containsMouse ? 0.86 : 1

    Row {
        id: content
        anchors.centerIn: parent
        spacing: Theme.rem(0.375)

        IconImage {
            anchors.verticalCenter: parent.verticalCenter
            icon: Icon.Play
            size: 11.5
            color: Theme.on_accent
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            visible: text.length > 0
            text: button.label
            size: Theme.rem(0.75)
            font.weight: Font.DemiBold
            color: Theme.on_accent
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
    FocusFrame {
        on_accent: true
    }

    Accessible.role: Accessible.Button
    Accessible.name: label.length > 0 ? label : "Play"
    Accessible.onPressAction: clicked()
}
