import QtQuick
import Vantor

// One line of the album opened in the table: on the card colour, with the accent bar that runs
// down the whole section from the album's own line.
Rectangle {
    id: expanded_line
    property real left_padding: Theme.rem(1.5)
    property real border_alpha: 1
    color: Theme.card

    Rectangle {
        width: 2
        height: parent.height
        color: Theme.accent
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.alpha(Theme.border, expanded_line.border_alpha)
    }
}
