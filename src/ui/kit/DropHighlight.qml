import QtQuick
import Vantor

// Where a drag of one kind would land: a 2 px line at the top or left edge of the element, shown only
// while a drag of that kind is over it.
DropArea {
    id: target
    required property string kind
    property bool left_edge: false
    property color color: Theme.accent

    anchors.fill: parent
    keys: [kind]

    Rectangle {
        visible: target.containsDrag
        x: 0
        y: 0
        width: target.left_edge ? 2 : target.width
        height: target.left_edge ? target.height : 2
        color: target.color
    }
}
