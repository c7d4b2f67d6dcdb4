import QtQuick
import Vantor

// The one table of tracks: a header line and a list that makes only the rows in view. The hosting
// page gives the rows, their sizes and what the header may do.
Item {
    id: table
    required property VantorView view
    required property TrackRows rows
    required property var sizes
    property int sorted_column: -1
    property bool descending: false
    property bool sortable: true
    signal sort_requested(int column)

    readonly property alias list: list
    readonly property real row_height: [28, 33, 39][view.preferences.density] || 33

    TrackTableLayout {
        id: cell_layout
        sizes: table.sizes
        width: table.width - 2 * Theme.rem(0.625)
    }

    TrackHeader {
        id: header
        width: parent.width
        layout: cell_layout
        columns: table.view.columns
        sorted_column: table.sorted_column
        descending: table.descending
        sortable: table.sortable
        onSort_requested: column => table.sort_requested(column)
    }

    ListView {
        id: list
        objectName: "tracks"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        clip: true
        model: table.rows
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        cacheBuffer: 200
        ScrollBar.vertical: ScrollBar {}

        delegate: TrackRow {
            width: ListView.view.width
            height: table.row_height
            rows: table.rows
            layout: cell_layout
            playback_state: table.view.playback_clock.state
            ghost: table.rows.playlist ? row_ghost : null
            onMenu_requested: (row, at) => menu.open_for(row, at)
        }
    }

    TrackMenu {
        id: menu
        rows: table.rows
    }

    // What a playlist's row shows under the pointer while it is dragged onto another.
    DragGhost {
        id: row_ghost
        property int from_index: -1
        property Item source_area: null
        visible: Drag.active
        z: 10
        Drag.active: source_area !== null && source_area.drag.active
        Drag.keys: ["playlist-row"]
    }
}
