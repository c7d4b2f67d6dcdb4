import QtQuick
import Vantor

// A caption above a field.
Column {
    default property alias field: slot.data
    property alias caption: label.text
    spacing: Theme.rem(0.25)

    SectionLabel { id: label }
    Item {
        id: slot
        width: parent.width
        height: childrenRect.height
    }
}
