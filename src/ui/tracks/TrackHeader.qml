import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The header line of a track table: "#", then a cell per visible column with its label, the
// order's arrow, a handle to resize at each boundary, and the picker of columns in the buttons'
// cell. Dragging a label onto another cell moves that column. Widths follow a drag at once and
// are written when the drag ends.
Item {
    id: header
    required property TrackTableLayout layout
    required property Columns columns
    /// The column whose order the table shows, or -1, and its direction.
    property int sorted_column: -1
    property bool descending: false
    property bool sortable: true
    signal sort_requested(int column)

    // What tells one table from another: the track tables by default, the album table otherwise.
    /// The table of `Columns` whose layout the header edits.
    property int table: 0
    property int title_column: 0
    /// The cell that holds the column picker.
    property int picker_column: 11
    property var right_aligned: [5, 6, 10]
    property string lead_text: "#"
    property real padding: Theme.rem(0.625)
    readonly property var labels: columns.header_labels(table)
    readonly property var names: columns.column_names(table)
    /// Where a resize starts for a column without a width of its own.
    readonly property var default_widths: columns.resize_start_widths(table)
    property int dragged_column: -1
    property int drop_column: -1

    objectName: "track-header"
    implicitHeight: 28

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.border
    }

    Kit.Label {
        x: header.padding
        anchors.verticalCenter: parent.verticalCenter
        mono: true
        size: 10.5
        text: header.lead_text
        color: Theme.muted
    }

    function cell_at(scene_x) {
        const local = header.mapFromItem(null, scene_x, 0).x - padding
        for (const cell of layout.cells) {
            if (local >= cell.x && local < cell.x + cell.width + Theme.rem(0.75)) return cell.column
        }
        return -1
    }

    Repeater {
        // A cell for each column a table can show, so that a drag's own cell lives on while the
        // widths change under it, also where a narrow table lets a column go or come back; those
        // past the shown columns stay hidden. None while the header is hidden, as a release's list
        // keeps it.
        model: header.visible ? 12 : 0
        Item {
            id: cell
            required property int index
            visible: index < header.layout.cells.length
            readonly property var modelData: header.layout.cells[index] || ({column: -1, x: 0, width: 0})
            readonly property int column: modelData.column
            readonly property bool actions: column === header.picker_column
            objectName: "colc-" + index
            x: header.padding + modelData.x
            width: modelData.width
            height: header.height

            // Where a dragged column would land: a line at the cell's left edge.
            Rectangle {
                objectName: "col-drop-" + cell.index
                visible: header.dragged_column >= 0 && header.drop_column === cell.column
                         && header.dragged_column !== cell.column
                width: 2
                height: parent.height
                color: Theme.accent
            }

            Kit.Label {
                id: caption
                objectName: "colh-" + cell.index
                visible: !cell.actions
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, cell.width)
                horizontalAlignment: header.right_aligned.indexOf(cell.column) >= 0 ? Text.AlignRight : Text.AlignLeft
                // Placed by x, not by an anchor: a cell that showed a right-aligned column before
                // would keep the x that a released anchor left behind.
                x: horizontalAlignment === Text.AlignRight ? cell.width - width : 0
                mono: true
                size: 10.5
                font.letterSpacing: 0.4
                text: header.labels[cell.column]
                      + (header.sorted_column === cell.column ? (header.descending ? " \u2193" : " \u2191") : "")
                color: header.sorted_column === cell.column || label_area.containsMouse ? Theme.text : Theme.muted

                ClickArea {
                    id: label_area
                    tab_stop: header.sortable
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: header.sortable ? Qt.PointingHandCursor : Qt.ArrowCursor
                    preventStealing: true
                    property real pressed_x: 0
                    property bool moving: false
                    onPressed: mouse => {
                        pressed_x = mapToItem(null, mouse.x, mouse.y).x
                        moving = false
                    }
                    onPositionChanged: mouse => {
                        if (!pressed) return
                        const scene = mapToItem(null, mouse.x, mouse.y)
                        if (!moving && Math.abs(scene.x - pressed_x) > 6) {
                            moving = true
                            header.dragged_column = cell.column
                        }
                        if (moving) {
                            header.drop_column = header.cell_at(scene.x)
                            const at = header.mapFromItem(null, scene.x, scene.y)
                            ghost.x = at.x + 12
                            ghost.label = header.names[cell.column]
                        }
                    }
                    onReleased: {
                        if (moving && header.drop_column >= 0)
                            header.columns.move_column(header.table, header.dragged_column, header.drop_column)
                        header.dragged_column = -1
                        header.drop_column = -1
                    }
                    onClicked: if (!moving && header.sortable) header.sort_requested(cell.column)
                }
            }

            Loader {
                active: cell.actions
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                sourceComponent: ColumnPicker {
                    columns: header.columns
                    table: header.table
                    title_column: header.title_column
                }
            }

            ResizeHandle {
                objectName: "colrs-" + cell.index
                anchors { right: parent.right; rightMargin: -width / 2 - Theme.rem(0.375); verticalCenter: parent.verticalCenter }
                cells: header.layout.cells
                boundary: cell.index
                columns: header.columns
                table: header.table
                title_column: header.title_column
                picker_column: header.picker_column
                defaults: header.default_widths
            }
        }
    }

    DragGhost {
        id: ghost
        visible: header.dragged_column >= 0
        y: header.height
        z: 2
    }
}
