import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// A Browse page: its toolbar over the albums as rows of cards, with the album opened in place in
// a row of its own. The page holds nothing: the navigator's entry says what it shows.
Item {
    id: page
    required property VantorView view
    required property ArtLru art_cache
    readonly property Navigator navigator: view.navigator

    objectName: "browse-page"

    BrowseModel {
        id: grid_model
        objectName: "browse-model"
        view: page.view
        // What the cards may take: the list's width less its side padding.
        available_width: page.width - 44
        onList_generationChanged: list.positionViewAtBeginning()
        onReveal_requested: row => Qt.callLater(list.reveal, row)
        onMenu_requested: (album_id, item, x, y) => album_menu.menu().open_for(album_id, item, x, y)
    }

    LazyMenu {
        id: album_menu
        sourceComponent: AlbumMenu {
            view: page.view
        }
    }

    LibraryDrag {
        id: tile_ghost
        parent: page.Window.window ? page.Window.window.contentItem : page
    }

    ScopeHeaderModel {
        id: scope_model
        objectName: "scope-model"
        browse: grid_model
    }

    Column {
        anchors.fill: parent

        ScopeHeader {
            id: scope_header
            width: parent.width
            height: implicitHeight
            view: page.view
            scope: scope_model
        }

        BrowseToolbar {
            id: toolbar
            width: parent.width
            browse: grid_model
            navigator: page.navigator
        }

        Item {
            width: parent.width
            height: parent.height - toolbar.height - scope_header.height

            ListView {
                id: list
                objectName: "browse-grid"
                // Its current row's unseen highlight jumps: gliding, it would draw frames for seconds.
                highlightMoveDuration: 0
                highlightResizeDuration: 0
                anchors.fill: parent
                visible: grid_model.total > 0 && grid_model.view_mode < 2
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: grid_model
                cacheBuffer: 400
                // A row scrolled out of view takes the next one's cards, so a scroll creates no tiles.
                reuseItems: true
                ScrollBar.vertical: ScrollBar {}

                // The keyboard: Tab reaches the tiles, the four arrows move the framed one, and
                // Enter opens it as a click does.
                activeFocusOnTab: true
                readonly property bool takes_side_arrows: true
                // A control of the open panel has the keys, and the framed tile steps back.
                readonly property bool panel_keys: {
                    for (let item = Window.activeFocusItem; item; item = item.parent) {
                        if (item.keeps_tab_stops === true) return true
                    }
                    return false
                }
                property point key_place: Qt.point(0, -1)
                function key_step(rows, columns) {
                    key_place = grid_model.key_step(key_place.y, key_place.x, rows, columns)
                    if (key_place.y >= 0) positionViewAtIndex(key_place.y, ListView.Contain)
                }
                onActiveFocusChanged: if (activeFocus) key_step(0, 0)
                onCountChanged: if (activeFocus) key_step(0, 0)
                // The keys that a control of the open panel leaves come here too, as it is one of
                // the grid's rows: they move nothing of the grid.
                Keys.onLeftPressed: if (!panel_keys) key_step(0, -1)
                Keys.onRightPressed: if (!panel_keys) key_step(0, 1)
                Keys.onUpPressed: if (!panel_keys) key_step(-1, 0)
                Keys.onDownPressed: if (!panel_keys) key_step(1, 0)
                Keys.onReturnPressed: if (!panel_keys) grid_model.click_album(grid_model.album_at(key_place.y, key_place.x))
                Keys.onEnterPressed: if (!panel_keys) grid_model.click_album(grid_model.album_at(key_place.y, key_place.x))
                // The menu key and Shift+F10 open the framed album's menu, as a right click on it does.
                Keys.onPressed: event => {
                    if (panel_keys || !KeyboardUse.opens_menu(event.key, event.modifiers)) return
                    const row = key_place.y >= 0 ? itemAtIndex(key_place.y) : null
                    const album = row ? grid_model.album_at(key_place.y, key_place.x) : ""
                    if (album === "") return
                    const x = Theme.rem(1.25) + key_place.x * (grid_model.card_width + grid_model.gap) + Theme.rem(2)
                    grid_model.menu_requested(album, row, x, row.height / 2)
                    event.accepted = true
                }

                ListScrollKeeper {
                    list: list
                    navigator: page.navigator
                }

                // A panel that would end less than 100 px above the window's bottom edge is scrolled
                // up, by at most what a 320 px panel needs.
                function reveal(row) {
                    const item = itemAtIndex(row)
                    if (!item || !Window.window) return
                    const top = item.mapToItem(null, 0, 0).y
                    const overshoot = top + Math.min(item.height, 320) - (Window.window.height - 100)
                    if (overshoot > 0) contentY = Math.min(contentY + overshoot, Math.max(originY + contentHeight - height, originY))
                }

                delegate: Item {
                    id: row
                    required property int index
                    required property int kind
                    required property string section_title
                    required property int section_count
                    required property var cards
                    required property string album_id
                    required property real notch_x
                    required property bool notched

                    width: ListView.view.width
                    height: kind === 0 ? group_header.height : kind === 1 ? tiles.height : expanded.item ? expanded.item.implicitHeight : 0

                    Item {
                        id: group_header
                        visible: row.kind === 0
                        width: parent.width
                        // From the row's kind, not its visibility, which is false until the row is shown.
                        height: row.kind === 0 ? Theme.rem(1.5) + group_title.implicitHeight + Theme.rem(0.5) + 1 : 0
                        Row {
                            x: Theme.rem(1.25)
                            y: Theme.rem(1.5)
                            spacing: Theme.rem(0.5)
                            Kit.Label {
                                id: group_title
                                text: row.section_title
                                size: Theme.rem(1.125)
                                font.weight: Font.Bold
                            }
                            Kit.Label {
                                anchors.baseline: group_title.baseline
                                text: row.section_count
                                mono: true
                                size: 11.5
                                color: Theme.muted
                            }
                        }
                        Rectangle {
                            x: Theme.rem(1.25)
                            anchors.bottom: parent.bottom
                            width: Math.min(grid_model.content_width, parent.width - 2 * x)
                            height: 1
                            color: Theme.border
                        }
                    }

                    Row {
                        id: tiles
                        visible: row.kind === 1
                        objectName: "grid-tiles-" + row.index
                        x: Theme.rem(1.25)
                        topPadding: grid_model.gap
                        spacing: grid_model.gap
                        height: row.kind === 1 ? grid_model.gap + (grid_model.contact ? grid_model.card_width : tile_height.height) : 0

                        // The height of a tile with its three lines of text.
                        Kit.Label {
                            id: tile_height
                            visible: false
                            height: 2.5 + Theme.rem(0.375) + 3 * 2.5 + 13.5 * 1.25 + 12.5 * 1.25 + 10.5 * 1.25 + grid_model.card_width
                        }

                        Repeater {
                            model: row.kind === 1 ? row.cards.length : 0
                            AlbumTile {
                                required property int index
                                card: row.cards[index]
                                browse: grid_model
                                art_cache: page.art_cache
                                card_width: grid_model.card_width
                                contact: grid_model.contact
                                drag_ghost: tile_ghost
                                key_focus: list.activeFocus && !list.panel_keys && list.key_place.y === row.index && list.key_place.x === index
                                onChosen: {
                                    list.key_place = Qt.point(index, row.index)
                                    list.forceActiveFocus(Qt.MouseFocusReason)
                                }
                            }
                        }
                    }

                    Loader {
                        id: expanded
                        active: row.kind === 2
                        width: parent.width
                        sourceComponent: ExpandedAlbum {
                            view: page.view
                            album_id: row.album_id
                            notched: row.notched
                            notch_x: row.notch_x
                            content_width: grid_model.content_width
                        }
                    }
                }
            }

            Loader {
                objectName: "browse-table-loader"
                anchors.fill: parent
                active: grid_model.total > 0 && grid_model.view_mode === 2
                sourceComponent: AlbumTable {
                    view: page.view
                    browse: grid_model
                    art_cache: page.art_cache
                    onMenu_requested: (album_id, item, x, y) => album_menu.menu().open_for(album_id, item, x, y)
                }
            }

            Loader {
                objectName: "browse-split-loader"
                anchors.fill: parent
                active: grid_model.total > 0 && grid_model.view_mode === 3
                sourceComponent: AlbumSplit {
                    view: page.view
                    browse: grid_model
                    art_cache: page.art_cache
                    onMenu_requested: (album_id, item, x, y) => album_menu.menu().open_for(album_id, item, x, y)
                }
            }


            Column {
                objectName: "browse-empty"
                visible: grid_model.total === 0 && grid_model.active
                anchors.centerIn: parent
                spacing: Theme.rem(0.75)
                Kit.Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    objectName: "browse-empty-title"
                    text: grid_model.empty_title
                    size: 22
                    font.weight: Font.Bold
                }
                Kit.Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    objectName: "browse-empty-text"
                    text: grid_model.empty_text
                    size: 13.5
                    color: Theme.muted
                }
                TextButton {
                    objectName: "empty-clear-flt"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: grid_model.chips.length > 0
                    label: "Clear active filters"
                    emphasised: true
                    onClicked: page.navigator.clear_browse_filters()
                }
            }
        }
    }
}
