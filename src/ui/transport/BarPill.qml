import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// A pill of the bar's right end: what runs beside the music, and a click that ends it.
Rectangle {
    id: pill
    property int icon: -1
    property string label
    signal clicked

    implicitWidth: content.implicitWidth + 2 * Theme.rem(0.375)
    implicitHeight: 24
    color: Theme.accent_tint
    border.width: 1
    border.color: Theme.accent

    Row {
        id: content
        anchors.centerIn: parent
        spacing: Theme.rem(0.25)
        IconImage {
            visible: pill.icon >= 0
            anchors.verticalCenter: parent.verticalCenter
            icon: Math.max(pill.icon, 0)
            size: 11.5
            color: Theme.accent
        }
        Kit.Label {
            anchors.verticalCenter: parent.verticalCenter
            mono: true
            size: 10
            font.weight: Font.DemiBold
            text: pill.label
            color: Theme.accent
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: pill.clicked()
    }

    // Tab reaches it, Enter presses it, and the accent frame marks it while it has the keys.
    activeFocusOnTab: true
    Keys.onPressed: event => {
        event.accepted = KeyboardUse.presses(event.key, event.modifiers)
        if (event.accepted) clicked()
    }
    FocusFrame {}

    Accessible.role: Accessible.Button
    Accessible.name: label
}
