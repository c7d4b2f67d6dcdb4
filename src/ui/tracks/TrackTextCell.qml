import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// A cell of plain text in the table's mono figures, where the row's layout puts its column. A
// hidden column's text is not laid out.
Kit.Label {
    required property int column
    required property Item row_item
    property string value
    property bool align_right: false

    text: visible ? value : ""
    visible: row_item.shows(column)
    x: row_item.cell_x(column)
    width: row_item.cell_width(column)
    anchors.verticalCenter: parent.verticalCenter
    horizontalAlignment: align_right ? Text.AlignRight : Text.AlignLeft
    mono: true
    size: 11.5
    color: Theme.muted
}
