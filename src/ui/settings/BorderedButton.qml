import QtQuick
import Vantor

// The kit's text button with a rule around it, as the settings rows use it.
TextButton {
    id: button
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Theme.border
    }
}
