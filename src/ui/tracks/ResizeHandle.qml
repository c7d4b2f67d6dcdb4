import QtQuick
import Vantor

// The handle at the boundary after cell `boundary`. Left of the Title column it widens the column
// before it; from Title on it narrows the column after it, so Title takes up the difference and is
// never the one resized. A double click gives the width back to the fitting.
Item {
    id: handle
    required property var cells
    required property int boundary
    required property Columns columns
    /// The table of `Columns` the handle resizes, its flexible Title and its buttons' cell.
    property int table: 0
    property int title_column: 0
    property int picker_column: 11
    required property var defaults

    readonly property int title_at: {
        for (let i = 0; i < cells.length; ++i) if (cells[i].column === title_column) return i
        return cells.length
    }
    readonly property int resized: boundary + 1 >= cells.length ? -1 : boundary < title_at ? boundary : boundary + 1
    readonly property int factor: boundary < title_at ? 1 : -1
    readonly property int column: resized >= 0 ? cells[resized].column : -1

    visible: column >= 0 && column !== picker_column && column !== title_column
    width: 9
    height: 16
    z: 1

    Rectangle {
        anchors.fill: parent
        color: area.containsMouse || area.pressed ? Theme.alpha(Theme.accent, 0.25) : "transparent"
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 1
        height: parent.height
        color: Theme.border
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.SplitHCursor
        property real anchor_x: 0
        property real start_width: 0
        onPressed: mouse => {
            anchor_x = mapToItem(null, mouse.x, mouse.y).x
            const cell = handle.cells[handle.resized]
            // From the width the column asks for: one cut by a narrow window would jump at the first move.
            start_width = cell.fixed ? cell.asked : handle.defaults[handle.column]
        }
        onPositionChanged: mouse => {
            if (!pressed) return
            const x = mapToItem(null, mouse.x, mouse.y).x
            handle.columns.set_column_width(handle.table, handle.column, start_width + handle.factor * (x - anchor_x))
        }
        onReleased: handle.columns.end_edit()
        onDoubleClicked: handle.columns.clear_column_width(handle.table, handle.column)
    }
}
