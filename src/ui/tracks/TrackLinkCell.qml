import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// A cell that is a link when its text leads somewhere, and plain text otherwise.
Item {
    id: cell
    required property int column
    required property Item row_item
    property string text
    property bool link: false
    property bool mono: false
    property real size: 13
    signal activated

    visible: row_item.shows(column)
    x: row_item.cell_x(column)
    width: row_item.cell_width(column)
    height: row_item.height

    LinkText {
        objectName: cell.objectName + "-link"
        visible: cell.link
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, cell.width)
        // Only the text that shows is laid out.
        text: cell.visible && cell.link ? cell.text : ""
        mono: cell.mono
        size: cell.size
        rest_color: Theme.muted
        onActivated: cell.activated()
    }
    Kit.Label {
        visible: !cell.link
        anchors.verticalCenter: parent.verticalCenter
        width: cell.width
        text: cell.visible && !cell.link ? cell.text : ""
        mono: cell.mono
        size: cell.size
        color: Theme.muted
    }
}
