import QtQuick
import Vantor

// The caption over one group of search results, on a line.
Item {
    property alias text: caption.text
    implicitHeight: caption.height + Theme.rem(0.5) + Theme.rem(0.375) + 1

    SectionLabel {
        id: caption
        y: Theme.rem(0.5)
        width: parent.width
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.border
    }
}
