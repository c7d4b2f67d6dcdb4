import QtQuick
import Vantor

// The border of a mark of the keys, made the first time the mark shows.
Rectangle {
    required property FrameMark mark
    anchors.fill: parent
    color: "transparent"
    border.width: 2
    border.color: mark.on_accent ? Theme.on_accent : Theme.accent
}
