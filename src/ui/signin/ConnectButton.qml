import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The filled button that submits a connection form: a check and the label in the page's colour.
// While a connection runs it is dimmed and still takes clicks, which the submit ignores.
Rectangle {
    id: button
    required property string label
    property bool busy: false
    property real side_padding: Theme.rem(0.75)
    property real icon_size: 13
    property real font_size: Theme.rem(0.75)
    property real hover_opacity: 0.88
    signal clicked

    width: content.implicitWidth + 2 * side_padding
    color: Theme.text
    opacity: busy ? 0.6 : area.containsMouse ? hover_opacity : 1

    Row {
        id: content
        anchors.centerIn: parent
        spacing: Theme.rem(0.375)
        IconImage {
            anchors.verticalCenter: parent.verticalCenter
            icon: Icon.Check
            size: button.icon_size
            color: Theme.background
        }
        Kit.Label {
            anchors.verticalCenter: parent.verticalCenter
            mono: true
            size: button.font_size
            font.weight: Font.Bold
            color: Theme.background
            text: button.label
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: !button.busy
        cursorShape: button.busy ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: button.clicked()
    }
    // Tab reaches it, Enter presses it, and the accent frame marks it while it has the keys.
    activeFocusOnTab: true
    Keys.onPressed: event => {
        event.accepted = KeyboardUse.presses(event.key, event.modifiers)
        if (event.accepted) clicked()
    }
    FocusFrame {}
    Accessible.role: Accessible.Button
    Accessible.onPressAction: clicked()
}
