import QtQuick
import Vantor

// A cell of plain text in the table's mono figures, where the row's layout puts its column.
Label {
    required property int column
    required property Item row_item
    property bool align_right: false

    visible: row_item.shows(column)
    x: row_item.cell_x(column)
    width: row_item.cell_width(column)
    anchors.verticalCenter: parent.verticalCenter
    horizontalAlignment: align_right ? Text.AlignRight : Text.AlignLeft
    mono: true
    size: 11.5
    color: Theme.muted
}
