import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The OFF/ON pill of a setting; the owner flips the value on a click.
Rectangle {
    id: toggle
    required property bool value
    property string off_text: "OFF"
    property string on_text: "ON"
    signal toggled

    implicitWidth: segments.implicitWidth + 2
    implicitHeight: 26
    color: Theme.surface
    border.width: 1
    border.color: value ? Theme.text : Theme.border

    Row {
        id: segments
        x: 1
        y: 1
        height: parent.height - 2

        Rectangle {
            width: off_label.implicitWidth + 2 * Theme.rem(0.625)
            height: parent.height
            color: toggle.value ? "transparent" : Theme.text
            Kit.Label {
                id: off_label
                anchors.centerIn: parent
                mono: true
                size: 10
                font.weight: Font.Bold
                color: toggle.value ? Theme.muted : Theme.background
                text: toggle.off_text
            }
        }
        Rectangle {
            width: on_label.implicitWidth + 2 * Theme.rem(0.625)
            height: parent.height
            color: toggle.value ? Theme.accent : "transparent"
            Kit.Label {
                id: on_label
                anchors.centerIn: parent
                mono: true
                size: 10
                font.weight: Font.Bold
                color: toggle.value ? Theme.on_accent : Theme.muted
                text: toggle.on_text
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: toggle.toggled()
    }

    // Tab reaches it, Enter presses it, and the accent frame marks it while it has the keys.
    activeFocusOnTab: true
    Keys.onPressed: event => {
        event.accepted = KeyboardUse.presses(event.key, event.modifiers)
        if (event.accepted) toggled()
    }
    FocusFrame {}

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: value
    Accessible.onPressAction: toggled()
}
