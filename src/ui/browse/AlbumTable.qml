import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The Table layout: the track table's header over a line per album, with the album opened in
// place as its header line, disc headings and track rows, each one line tall.
Item {
    id: table
    required property VantorView view
    required property BrowseModel browse
    required property ArtLru art_cache
    signal menu_requested(string album_id, Item item, real x, real y)

    readonly property real side_padding: Theme.rem(1.25)
    readonly property alias list: list
    objectName: "album-table"

    AlbumTableModel {
        id: lines_model
        objectName: "album-table-model"
        browse: table.browse
    }

    // As wide as the window allows, and no narrower than a readable title with the picker: past that
    // the table scrolls sideways.
    readonly property real content_width: Math.max(table.width, lines_model.min_width + 2 * side_padding)

    TrackTableLayout {
        id: album_cells
        sizes: lines_model.sizes
        // The names give way first, then the rightmost columns go: the title goes last, and the
        // picker stays.
        yielding: lines_model.yielding
        keeps_title: true
        title_column: 2
        staying: [10]
        lead: 28
        width: table.content_width - 2 * table.side_padding
    }
    TrackTableLayout {
        id: track_layout
        sizes: lines_model.track_sizes
        width: table.content_width - Theme.rem(1.5) - Theme.rem(1.25) - 2 * Theme.rem(0.625)
    }

    Flickable {
        id: sideways
        anchors.fill: parent
        contentWidth: table.content_width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        clip: true
        ScrollBar.horizontal: ScrollBar {}

        TrackHeader {
            id: header
            objectName: "tbl-header"
            width: table.content_width
            implicitHeight: 32
            layout: album_cells
            columns: table.view.columns
            table: 1
            title_column: 2
            picker_column: 10
            right_aligned: [7]
            lead_text: ""
            padding: table.side_padding
            sorted_column: lines_model.sorted_column
            descending: table.browse.descending
            onSort_requested: column => table.view.navigator.sort_browse_by_column(column)
        }

        ListView {
            id: list
            objectName: "table"
            // Its current row's unseen highlight jumps: gliding, it would draw frames for seconds.
            highlightMoveDuration: 0
            highlightResizeDuration: 0
            y: header.height
            width: table.content_width
            height: sideways.height - header.height
            clip: true
            model: lines_model
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            cacheBuffer: 300
            ScrollBar.vertical: ScrollBar {}

            // The keyboard: Tab reaches the table, the arrows move its framed line, Enter opens an
            // album or plays a track as a click does, and the menu key opens the line's menu.
            activeFocusOnTab: true
            keyNavigationEnabled: true
            currentIndex: -1
            highlight: Rectangle {
                objectName: "table-focus"
                z: 2
                // Shown while the keys are in use, as the kit's frame is: a click leaves no frame behind.
                visible: list.activeFocus && KeyboardUse.active
                color: "transparent"
                border.width: 1
                border.color: Theme.accent
            }
            onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
            function activate_current() {
                const line = currentItem
                if (line === null) return
                if (line.kind === 1) lines_model.click(currentIndex)
                else if (line.kind === 4) lines_model.track_rows.activate(line.model.track)
            }
            Keys.onReturnPressed: activate_current()
            Keys.onEnterPressed: activate_current()
            Keys.onPressed: event => {
                const line = currentItem
                if (!KeyboardUse.opens_menu(event.key, event.modifiers) || line === null) return
                if (line.kind === 1) table.menu_requested(line.model.album_id, line, Theme.rem(2), line.height / 2)
                else if (line.kind === 4) track_menu.menu().open_for(line.model.track, line.mapToItem(null, Theme.rem(2), line.height))
                event.accepted = true
            }
            // A click on a line gives the table the keys there.
            readonly property RowMenuKeys row_keys: RowMenuKeys { id: row_keys; list_view: list }

            delegate: Item {
                id: table_line
                required property int index
                required property var model
                readonly property int kind: model.kind
                width: ListView.view.width
                height: lines_model.row_height

                Loader {
                    anchors.fill: parent
                    sourceComponent: table_line.kind === 0 ? group_line : table_line.kind === 1 ? album_line
                                   : table_line.kind === 2 ? expanded_header : table_line.kind === 4 ? track_line : section_line
                }

                Component {
                    id: group_line
                    Item {
                        id: group_item
                        objectName: "tbl-hdr-" + table_line.index
                        Row {
                            x: table.side_padding
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: Theme.rem(0.5)
                            Kit.Label {
                                visible: table_line.model.artists.length === 0
                                anchors.verticalCenter: parent.verticalCenter
                                text: table_line.model.section_title
                                font.weight: Font.Bold
                                size: 13.5
                            }
                            ArtistCredits {
                                objectName: group_item.objectName + "-artists"
                                visible: table_line.model.artists.length > 0
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(natural_width + 1, table.width * 0.6)
                                height: implicitHeight
                                names: table_line.model.artists
                                size: 13.5
                                rest_color: Theme.text
                                onActivated: index => lines_model.open_group_artist(table_line.index, index)
                            }
                            Kit.Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: table_line.model.section_count
                                mono: true
                                size: 11
                                color: Theme.muted
                            }
                        }
                        Rectangle {
                            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                            height: 1
                            color: Theme.border
                        }
                    }
                }

                Component {
                    id: album_line
                    AlbumTableLine {
                        line: table_line
                        model_row: table_line.model
                        table_model: lines_model
                        cell_layout: album_cells
                        art_cache: table.art_cache
                        side_padding: table.side_padding
                        drag_ghost: ghost
                        onChosen: row_keys.hold(table_line.index)
                        onMenu_requested: (item, x, y) => table.menu_requested(table_line.model.album_id, item, x, y)
                    }
                }

                Component {
                    id: expanded_header
                    ExpandedTableHeader {
                        objectName: "tbl-exp-hdr-" + table_line.model.album_position
                        model_row: table_line.model
                        table_model: lines_model
                    }
                }

                Component {
                    id: track_line
                    ExpandedLine {
                        objectName: "tbl-exp-row-" + (table_line.model.album_position * 10000 + table_line.model.track)
                        left_padding: Theme.rem(1.5)
                        border_alpha: 0.45
                        TrackRow {
                            objectName: "exp-tbl-tr-" + (table_line.model.album_position * 10000 + table_line.model.track)
                            x: Theme.rem(1.5)
                            width: parent.width - x - Theme.rem(1.25)
                            height: parent.height
                            index: table_line.model.track
                            track_id: table_line.model.track_id
                            number: table_line.model.number
                            title: table_line.model.title
                            remixer: table_line.model.remixer
                            artists: table_line.model.artists
                            album: table_line.model.album
                            album_link: table_line.model.album_link
                            label: table_line.model.label
                            label_link: table_line.model.label_link
                            year: table_line.model.year
                            year_link: table_line.model.year_link
                            bpm: table_line.model.bpm
                            plays: table_line.model.plays
                            last_played: table_line.model.last_played
                            time: table_line.model.time
                            rating: table_line.model.rating
                            starred: table_line.model.starred
                            current: table_line.model.current
                            offline: table_line.model.offline
                            rows: lines_model.track_rows
                            layout: track_layout
                            drag_ghost: ghost
                            playback_state: table.view.playback_clock.state
                            onChosen: row_keys.hold(table_line.index)
                            onMenu_requested: (row, at) => track_menu.menu().open_for(row, at)
                        }
                    }
                }

                // A disc heading, or the line that stands for tracks not there.
                Component {
                    id: section_line
                    ExpandedLine {
                        objectName: table_line.kind === 3 ? "tbl-exp-disc-" + (table_line.index * 100 + table_line.model.disc)
                                                    : "tbl-exp-status-" + table_line.index
                        left_padding: Theme.rem(2)
                        border_alpha: table_line.kind === 3 ? 0.5 : 0.45
                        Kit.Label {
                            x: Theme.rem(2)
                            width: parent.width - x - Theme.rem(1.25)
                            anchors.verticalCenter: parent.verticalCenter
                            text: table_line.model.line_text
                            mono: true
                            size: table_line.kind === 3 ? 10 : 12
                            font.weight: table_line.kind === 3 ? Font.DemiBold : Font.Normal
                            elide: Text.ElideRight
                            color: Theme.muted
                        }
                    }
                }
            }

            ListScrollKeeper {
                list: list
                navigator: table.view.navigator
            }
        }
    }

    LazyMenu {
        id: track_menu
        sourceComponent: TrackMenu {
            rows: lines_model.track_rows
        }
    }

    LibraryDrag {
        id: ghost
        parent: table.Window.window ? table.Window.window.contentItem : table
    }
}
