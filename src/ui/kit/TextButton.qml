import QtQuick
import Vantor

// A toolbar action in words. Emphasised, it is an inverted chip; otherwise muted, lit on hover.
Rectangle {
    id: button
    property string label
    property bool emphasised: false
    property real row_height: 26
    property real side_padding: Theme.rem(0.625)
    /// A small icon before the words; -1 for none.
    property int icon: -1
    property color icon_color: Theme.text
    /// The icon after the words instead.
    property bool icon_last: false
    signal clicked

    readonly property bool hovered: area.containsMouse
    implicitWidth: content.implicitWidth + 2 * side_padding
    implicitHeight: row_height
    color: emphasised ? Theme.text : hovered ? Theme.hover : "transparent"

    Row {
        id: content
        anchors.centerIn: parent
        spacing: Theme.rem(0.25)
        layoutDirection: button.icon_last ? Qt.RightToLeft : Qt.LeftToRight

        Loader {
            active: button.icon >= 0
            visible: active
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: IconImage {
                icon: button.icon
                size: 12.5
                color: button.icon_color
            }
        }
        Label {
            id: caption
            anchors.verticalCenter: parent.verticalCenter
            visible: button.label.length > 0
            text: button.label
            size: Theme.rem(0.75)
            font.weight: button.emphasised ? Font.DemiBold : Font.Medium
            color: button.emphasised ? Theme.background : button.hovered ? Theme.text : Theme.muted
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

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: clicked()
}
