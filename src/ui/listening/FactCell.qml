import QtQuick
import Vantor

// One fact of the Details tab: a small heading over its value, in a framed cell.
Rectangle {
    id: cell
    required property string label
    default property alias value: holder.data

    width: 196
    height: facts.implicitHeight + 24
    color: Theme.surface
    border.width: 1
    border.color: Theme.border

    Column {
        id: facts
        x: 12
        y: 12
        width: cell.width - 24
        spacing: 2

        SectionLabel {
            text: cell.label
        }
        Item {
            id: holder
            width: parent.width
            height: childrenRect.height
        }
    }
}
