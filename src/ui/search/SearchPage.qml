import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// What one search-language query finds: its terms as chips, the quick filters, a button that keeps
// the query, and the labels, artists, albums and tracks found.
Item {
    id: page
    required property VantorView view
    property ArtLru art_cache: null
    readonly property alias model: search

    SearchPageModel {
        id: search
        view: page.view
    }

    // The software renderer sends the screen only what a frame changed, a rectangle for each
    // item's place: the page's first results would go as some 330 of them, and a query that finds
    // none after one that found many as some 130. Over a backdrop of the window's own colour that
    // appears with the page, the page's part goes as one. Two take turns, one going as the other
    // comes with each query that finds something else: the place of the one that goes is drawn
    // again with everything on it, and sent as one too. Other renderers draw every frame whole,
    // where the backdrop would only be filled again each time.
    readonly property bool software: GraphicsInfo.api === GraphicsInfo.Software
    property bool backdrop_turn: false
    Rectangle {
        anchors.fill: parent
        visible: page.software && !page.backdrop_turn
        color: Theme.background
    }
    Rectangle {
        anchors.fill: parent
        visible: page.software && page.backdrop_turn
        color: Theme.background
    }
    FrameNow {
        id: frame_now
    }

    Flickable {
        id: scroller
        objectName: "search-page"
        anchors.fill: parent
        contentHeight: content.height + 2 * Theme.rem(1.5)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}
        onContentYChanged: {
            if (page.view.navigator.route === "search") page.view.navigator.note_scroll(contentY, 0)
            tracks_area.check_in_view()
        }
        onHeightChanged: tracks_area.check_in_view()

        // The control with the keys stays in view, and Page Up, Page Down, Home and End scroll the page.
        ScrollKeys {
            id: scroll_keys
            page: scroller
        }
        Keys.onPressed: event => scroll_keys.press(event)

        Column {
            id: content
            x: Theme.rem(1.5)
            y: Theme.rem(1.5)
            width: scroller.width - 2 * Theme.rem(1.5)
            spacing: Theme.rem(1)
            onPositioningComplete: tracks_area.check_in_view()

            Item {
                width: parent.width
                height: filters.height + Theme.rem(0.5) + 1

                Flow {
                    id: filters
                    width: parent.width - (save.visible ? save.width + Theme.rem(0.375) : 0)
                    spacing: Theme.rem(0.375)

                    SectionLabel {
                        height: 23
                        text: "FILTERS"
                    }
                    Repeater {
                        model: search.quick_filters
                        Rectangle {
                            required property string caption
                            required property bool active
                            required property int index
                            objectName: "dsl-lens-" + index
                            width: lens_caption.implicitWidth + 2 * Theme.rem(0.5)
                            height: 23
                            border.width: 1
                            border.color: active ? Theme.accent : Theme.border
                            color: lens_area.containsMouse ? Theme.hover : active ? Theme.selection : Theme.card
                            Kit.Label {
                                id: lens_caption
                                anchors.centerIn: parent
                                mono: true
                                size: 10.5
                                text: parent.caption
                                color: lens_area.containsMouse ? Theme.text : parent.active ? Theme.accent : Theme.muted
                            }
                            ClickArea {
                                id: lens_area
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: search.toggle_quick_filter(parent.index)
                            }
                        }
                    }
                    Item {
                        visible: search.chips.length > 0
                        width: 1 + 2 * Theme.rem(0.25)
                        height: 23
                        Rectangle {
                            anchors.centerIn: parent
                            width: 1
                            height: 14
                            color: Theme.border
                        }
                    }
                    Repeater {
                        model: search.chips
                        Rectangle {
                            required property string modelData
                            objectName: "term-chip"
                            width: chip_caption.implicitWidth + 2 * Theme.rem(0.5)
                            height: 22
                            y: 0.5
                            color: Theme.selection
                            border.width: 1
                            border.color: Theme.alpha(Theme.accent, 0.45)
                            Kit.Label {
                                id: chip_caption
                                anchors.centerIn: parent
                                mono: true
                                size: 10
                                font.weight: Font.DemiBold
                                text: parent.modelData
                            }
                        }
                    }
                }

                Rectangle {
                    id: save
                    objectName: "save-search"
                    visible: search.query.length > 0
                    anchors.right: parent.right
                    width: save_caption.implicitWidth + 2 * Theme.rem(0.5)
                    height: 23
                    border.width: 1
                    border.color: Theme.border
                    color: save_area.containsMouse && !search.saved ? Theme.hover : Theme.card
                    Kit.Label {
                        id: save_caption
                        objectName: "save-search-caption"
                        anchors.centerIn: parent
                        mono: true
                        size: 10.5
                        text: search.saved ? "Saved" : "Save search"
                        color: search.saved ? Theme.alpha(Theme.muted, 0.6)
                                            : save_area.containsMouse ? Theme.text : Theme.muted
                    }
                    ClickArea {
                        id: save_area
                        anchors.fill: parent
                        enabled: !search.saved
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: search.save_search()
                    }
                }

                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 1
                    color: Theme.border
                }
            }

            ResultChips {
                id: labels
                objectName: "sr-labels"
                visible: search.labels.count > 0
                width: parent.width
                header: search.labels_header
                entries: search.labels
                name: "sr-label"
                onActivated: index => search.open_label(index)
            }

            ResultChips {
                id: artists
                objectName: "sr-artists"
                visible: search.artists.count > 0
                width: parent.width
                header: search.artists_header
                entries: search.artists
                name: "sr-artist"
                onActivated: index => search.open_artist(index)
            }

            Column {
                id: albums
                objectName: "sr-albums"
                visible: search.album_count > 0
                width: parent.width

                ResultHeader {
                    width: parent.width
                    text: search.albums_header
                }
                Repeater {
                    model: search.albums
                    SearchAlbumRow {
                        // The rows past those found are kept, hidden, for the next results.
                        visible: index < search.albums.count
                        width: content.width
                        art_cache: page.art_cache
                        drag_ghost: album_ghost
                        onOpened: index => search.open_album(index)
                        onArtist_opened: (index, artist) => search.open_album_artist(index, artist)
                        onMenu_requested: (album_id, item, x, y) => page.open_album_menu(album_id, item, x, y)
                    }
                }
                Item {
                    visible: search.more_caption.length > 0
                    width: parent.width
                    height: visible ? more.height + Theme.rem(0.5) : 0
                    TextButton {
                        id: more
                        objectName: "sr-more"
                        y: Theme.rem(0.5)
                        label: search.more_caption
                        onClicked: search.toggle_show_all()
                    }
                }
            }

            Column {
                id: tracks_group
                width: parent.width

                ResultHeader {
                    objectName: "sr-tracks-header"
                    width: parent.width
                    text: search.tracks_header
                }
                // The whole list's height, so that the page scrolls over it; the table inside is
                // only the part of it in view and follows the scroll, so that only the rows in view
                // are made. The table itself is made when the list first comes into the window, and
                // kept: a query of many hits fills the window with its other groups, and the next
                // letter may find no tracks at all.
                Item {
                    id: tracks_area
                    visible: search.rows.count > 0
                    width: parent.width
                    // As the table lays them out: its header, then a row for each track.
                    readonly property real list_top: 28
                    readonly property real row_height: Theme.track_row_height(page.view.preferences.density)
                    height: visible ? list_top + search.rows.count * row_height : 0
                    // Where the window's top and bottom lie in the list, which may be above or below it.
                    readonly property real view_top: scroller.contentY - content.y - tracks_group.y - y
                    readonly property real view_bottom: view_top + scroller.height
                    property bool reached: false
                    // Asked only where the groups above have their places for the results shown; it
                    // reads the places itself, as the bindings above may not have followed them yet.
                    function check_in_view() {
                        if (reached || !visible) return
                        const top = scroller.contentY - content.y - tracks_group.y - y
                        if (top + scroller.height > 0 && top < height) reached = true
                    }

                    Loader {
                        id: tracks
                        active: tracks_area.reached
                        width: parent.width
                        y: Math.min(Math.max(0, tracks_area.view_top), parent.height)
                        height: Math.max(0, Math.min(parent.height, tracks_area.view_bottom) - y)
                        sourceComponent: TrackTable {
                            row_name: "sr-track"
                            view: page.view
                            rows: search.rows
                            sizes: search.sizes
                            sortable: false
                            list.interactive: false
                            list.contentY: tracks.y
                            // The page's own scroll bar stands for the whole list.
                            Component.onCompleted: list.ScrollBar.vertical.policy = ScrollBar.AlwaysOff
                        }
                    }
                }
                Row {
                    objectName: "sr-tracks-empty"
                    visible: search.rows.count === 0
                    topPadding: Theme.rem(0.5)
                    spacing: Theme.rem(0.375)
                    IconImage {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: Icon.Search
                        size: 12
                        color: Theme.muted
                    }
                    Kit.Label {
                        mono: true
                        size: Theme.rem(0.75)
                        color: Theme.muted
                        text: search.tracks_empty
                    }
                }
            }
        }
    }

    // The entry's scroll comes back when the page is shown for it, and when another entry of the
    // same page is shown. A page kept while others are shown takes no other page's scroll.
    function scroll_to(offset) {
        scroller.contentY = Math.min(offset, Math.max(0, scroller.contentHeight - scroller.height))
    }
    function restore_scroll() {
        if (visible) Qt.callLater(() => scroll_to(view.navigator.restore_offset))
    }
    Component.onCompleted: restore_scroll()
    onVisibleChanged: restore_scroll()
    // New results move the groups, which their positioners would place only when the frame is
    // drawn, inner ones after outer ones: they are placed now, so that whether the tracks are in
    // the window is told from where they will be.
    Connections {
        target: search
        function onResults_changed() {
            filters.forceLayout()
            labels.lay_out()
            artists.lay_out()
            albums.forceLayout()
            tracks_group.forceLayout()
            content.forceLayout()
            tracks_area.check_in_view()
            if (search.replaced) page.backdrop_turn = !page.backdrop_turn
            // And drawn at once: the window's wait for more changes began with the keystroke's
            // first one, and the results would sit out most of it.
            frame_now.request()
        }
    }
    Connections {
        target: page.view.navigator
        function onScroll_restore_requested(offset) { if (page.visible) page.scroll_to(offset) }
    }

    // The albums' menu, made when first asked for, so that the page the first letter shows costs
    // no more to make.
    Loader {
        id: album_menu
        active: false
        sourceComponent: AlbumMenu { view: page.view }
    }
    function open_album_menu(album_id, item, x, y) {
        album_menu.active = true
        album_menu.item.open_for(album_id, item, x, y)
    }

    LibraryDrag {
        id: album_ghost
        parent: page.Window.window ? page.Window.window.contentItem : page
    }
}
