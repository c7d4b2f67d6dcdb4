import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The header line of a track table: "#", then a cell per visible column with its label, the
// order's arrow, a handle to resize at each boundary, and the picker of columns in the buttons'
// cell. Dragging a label onto another cell moves that column. Widths follow a drag at once and
// are written when the drag ends. For the keys the line is one Tab stop: the side arrows frame a
// label or the picker, Return, Enter or Space sorts by the framed label or opens the picker, and
// the menu key or Shift+F10 opens the picker from any of them.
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

    // The cells the keys stop at, by position: the labels when the header sorts, and the picker.
    readonly property var key_cells: {
        const stops = []
        const cells = layout.cells
        for (let i = 0; i < cells.length; ++i) {
            if (cells[i].column === picker_column || sortable) stops.push(i)
        }
        return stops
    }
    /// The position of the framed cell among the shown ones, or -1 before the keys first come.
    property int key_cell: -1
    function picker() {
        for (let i = 0; i < cell_items.count; ++i) {
            const cell = cell_items.itemAt(i)
            if (cell && cell.visible && cell.actions && cell.picker) return cell.picker
        }
        return null
    }

    activeFocusOnTab: visible && key_cells.length > 0
    readonly property bool takes_side_arrows: true
    readonly property bool list_header: true
    onActiveFocusChanged: {
        if (!activeFocus || key_cells.indexOf(key_cell) >= 0) return
        // First the column the table is sorted by, or else the first of them.
        const sorted = layout.cells.findIndex(cell => cell.column === sorted_column)
        key_cell = key_cells.indexOf(sorted) >= 0 ? sorted : key_cells[0]
    }
    function key_step(by) {
        const at = key_cells.indexOf(key_cell)
        key_cell = key_cells[Math.max(0, Math.min(key_cells.length - 1, (at < 0 ? 0 : at + by)))]
    }
    Keys.onLeftPressed: key_step(-1)
    Keys.onRightPressed: key_step(1)
    Keys.onPressed: event => {
        if (KeyboardUse.opens_menu(event.key, event.modifiers) && picker()) {
            picker().toggle_menu()
        } else if (KeyboardUse.presses(event.key, event.modifiers) && key_cell >= 0 && key_cell < layout.cells.length) {
            const column = layout.cells[key_cell].column
            if (column === picker_column) {
                if (picker()) picker().toggle_menu()
            } else if (sortable) {
                sort_requested(column)
            }
        } else {
            return
        }
        event.accepted = true
    }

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
        id: cell_items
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
            readonly property Item picker: picker_loader.item
            objectName: "colc-" + index
            x: header.padding + modelData.x
            width: modelData.width
            height: header.height

            // The framed cell, while the header has the keys.
            FocusFrame {
                objectName: "colk-" + cell.index
                shown: header.activeFocus && header.key_cell === cell.index
                fills: false
                x: cell.actions ? cell.width - picker_width - 2 : caption.x - 4
                width: cell.actions ? picker_width + 4 : caption.width + 8
                readonly property real picker_width: picker_loader.item ? picker_loader.item.width : 0
                y: (parent.height - height) / 2
                height: 22
            }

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
                    tab_stop: false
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
                id: picker_loader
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
