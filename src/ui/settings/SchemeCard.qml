import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// One colour scheme: its swatches, name and description. Resting on it shows the scheme for a
// moment; a click keeps it.
Rectangle {
    id: card
    required property var scheme
    required property int saved
    required property int previewed
    signal chosen(int scheme)
    signal hover_began(int scheme)
    signal hover_ended(int scheme)

    readonly property bool active: scheme.index === saved
    implicitHeight: column.implicitHeight + 2 * Theme.rem(0.625)
    color: area.containsMouse ? Theme.hover : active ? Theme.accent_tint : Theme.surface
    border.width: 1
    border.color: active || scheme.index === previewed ? Theme.accent : Theme.border

    Column {
        id: column
        x: Theme.rem(0.625)
        y: Theme.rem(0.625)
        width: parent.width - 2 * Theme.rem(0.625)
        spacing: Theme.rem(0.5)

        Rectangle {
            width: parent.width
            height: 16
            color: "transparent"
            border.width: 1
            border.color: Theme.border
            Row {
                x: 1
                y: 1
                height: parent.height - 2
                readonly property real shared: Math.max(0, (parent.width - 2 - 14 - 18) / 2)
                Rectangle { width: parent.shared; height: parent.height; color: card.scheme.background }
                Rectangle { width: parent.shared; height: parent.height; color: card.scheme.surface }
                Rectangle { width: 14; height: parent.height; color: card.scheme.text }
                Rectangle { width: 18; height: parent.height; color: card.scheme.accent }
            }
        }

        Column {
            width: parent.width
            spacing: Theme.rem(0.125)
            Item {
                width: parent.width
                height: name.implicitHeight
                Kit.Label {
                    id: name
                    width: parent.width - (mark.visible ? mark.implicitWidth + Theme.rem(0.25) : 0)
                    size: Theme.rem(0.75)
                    font.weight: card.active ? Font.Bold : Font.DemiBold
                    text: card.scheme.name
                }
                Kit.Label {
                    id: mark
                    visible: card.active
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    mono: true
                    size: 9.5
                    font.weight: Font.Bold
                    color: Theme.accent
                    text: "ACTIVE"
                }
            }
            Kit.Label {
                width: parent.width
                mono: true
                size: 9.5
                color: Theme.muted
                text: card.scheme.description
            }
        }
    }

    ClickArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: card.hover_began(card.scheme.index)
        onExited: card.hover_ended(card.scheme.index)
        onClicked: card.chosen(card.scheme.index)
    }

    Accessible.role: Accessible.RadioButton
    Accessible.name: scheme.name
    Accessible.checkable: true
    Accessible.checked: active
    Accessible.onPressAction: chosen(scheme.index)
}
