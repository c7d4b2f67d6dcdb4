import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// A bordered choice in monospace: filled in the text colour when it is the current one.
Rectangle {
    id: chip
    required property string label
    property bool current: false
    property real font_size: 11
    signal clicked

    readonly property real implicit_label_width: caption.implicitWidth
    implicitWidth: caption.implicitWidth + 2 * Theme.rem(0.625)
    implicitHeight: 28
    color: current ? Theme.text : area.containsMouse ? Theme.hover : Theme.surface
    border.width: 1
    border.color: current ? Theme.text : Theme.border

    Kit.Label {
        id: caption
        anchors.centerIn: parent
        mono: true
        size: chip.font_size
        font.weight: chip.current ? Font.Bold : Font.Normal
        color: chip.current ? Theme.background : Theme.text
        text: chip.label
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.clicked()
    }

    // Tab reaches it, Enter presses it, and the accent frame marks it while it has the keys.
    activeFocusOnTab: true
    Keys.onPressed: event => {
        event.accepted = KeyboardUse.presses(event.key, event.modifiers)
        if (event.accepted) clicked()
    }
    FocusFrame {}

    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: current
    Accessible.onPressAction: clicked()
}
