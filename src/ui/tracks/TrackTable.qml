import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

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
    /// Off for a release's list, which shows its columns without a header.
    property bool show_header: true
    /// What the rows are named, with their index: each host names its own.
    property string row_name: "track-row"
    /// The list as tall as its rows, for a page that scrolls as a whole; else it scrolls itself.
    property bool fit_rows: false
    signal sort_requested(int column)

    implicitHeight: fit_rows ? header.height + list.contentHeight : 0

    readonly property alias list: list
    readonly property real row_height: Theme.track_row_height(view.preferences.density)

    TrackTableLayout {
        id: cell_layout
        objectName: "track-table-layout"
        keeps_title: true
        // Artist, album and label: the names, which an ellipsis can cut.
        yielding: [1, 2, 3]
        sizes: table.sizes
        width: table.width - 2 * Theme.rem(0.625)
    }

    TrackHeader {
        id: header
        visible: table.show_header
        height: visible ? implicitHeight : 0
        width: parent.width
        layout: cell_layout
        columns: table.view.columns
        sorted_column: table.sorted_column
        descending: table.descending
        sortable: table.sortable
        lead_text: table.rows.numbered ? "#" : ""
        onSort_requested: column => table.sort_requested(column)
    }

    ListView {
        id: list
        objectName: "tracks"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        clip: !table.fit_rows
        interactive: !table.fit_rows
        model: table.rows
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        cacheBuffer: 200
        ScrollBar.vertical: ScrollBar { visible: !table.fit_rows }

        // The keyboard: Tab reaches the list, the arrows move its current row, which is framed in
        // the accent while the list has the keys, and Enter plays it as a double click does.
        activeFocusOnTab: true
        keyNavigationEnabled: true
        currentIndex: -1
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        highlight: Rectangle {
            objectName: "tracks-focus"
            z: 2
            // Shown while the keys are in use, as the kit's frame is: a click leaves no frame behind.
            visible: list.activeFocus && KeyboardUse.active
            color: "transparent"
            border.width: 1
            border.color: Theme.accent
        }
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
        Keys.onReturnPressed: if (currentIndex >= 0) table.rows.activate(currentIndex)
        Keys.onEnterPressed: if (currentIndex >= 0) table.rows.activate(currentIndex)
        // The menu key, or Shift+F10, opens the current row's menu under its title.
        Keys.onPressed: event => row_keys.press(event)
        readonly property RowMenuKeys row_keys: RowMenuKeys { id: row_keys; list_view: list }

        // A release of several discs: a heading over each disc's first row.
        section.property: "disc"
        section.delegate: Item {
            required property string section
            width: ListView.view.width
            height: section.length > 0 ? disc_label.implicitHeight + 22 : 0
            Kit.Label {
                id: disc_label
                objectName: "disc-heading"
                anchors { left: parent.left; leftMargin: Theme.rem(0.625); bottom: parent.bottom; bottomMargin: 6 }
                text: parent.section
                mono: true
                size: 10
                font.weight: Font.DemiBold
                color: Theme.muted
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: Theme.border
            }
        }

        delegate: TrackRow {
            width: ListView.view.width
            height: table.row_height
            rows: table.rows
            row_name: table.row_name
            layout: cell_layout
            drag_ghost: library_ghost
            playback_state: table.view.playback_clock.state
            entry_ghost: table.rows.playlist ? moving_entry : null
            onChosen: row_keys.hold(index)
            onMenu_requested: (row, at) => menu.menu().open_for(row, at)
        }
    }

    LibraryDrag {
        id: library_ghost
        parent: table.Window.window ? table.Window.window.contentItem : table
    }

    LazyMenu {
        id: menu
        sourceComponent: TrackMenu {
            rows: table.rows
        }
    }

    // What a playlist's row shows under the pointer while it is dragged onto another.
    DragGhost {
        id: moving_entry
        property int from_index: -1
        property Item source_area: null
        visible: Drag.active
        z: 10
        Drag.active: source_area !== null && source_area.drag.active
        Drag.keys: ["playlist-row"]
    }
}
