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

    Flickable {
        id: scroller
        objectName: "search-page"
        anchors.fill: parent
        contentHeight: content.height + 2 * Theme.rem(1.5)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}
        onContentYChanged: if (page.view.navigator.route === "search") page.view.navigator.note_scroll(contentY, 0)

        Column {
            id: content
            x: Theme.rem(1.5)
            y: Theme.rem(1.5)
            width: scroller.width - 2 * Theme.rem(1.5)
            spacing: Theme.rem(1)
            // Whether the groups have their places yet: a page just made has them all at the top.
            property bool placed: false
            onPositioningComplete: placed = true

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
                            MouseArea {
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
                    MouseArea {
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
                objectName: "sr-labels"
                visible: search.labels.count > 0
                width: parent.width
                header: search.labels_header
                entries: search.labels
                name: "sr-label"
                onActivated: index => search.open_label(index)
            }

            ResultChips {
                objectName: "sr-artists"
                visible: search.artists.count > 0
                width: parent.width
                header: search.artists_header
                entries: search.artists
                name: "sr-artist"
                onActivated: index => search.open_artist(index)
            }

            Column {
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
                        width: content.width
                        covers: page.view.covers
                        art_cache: page.art_cache
                        drag_ghost: album_ghost
                        onOpened: index => search.open_album(index)
                        onArtist_opened: (index, artist) => search.open_album_artist(index, artist)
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
                    readonly property bool in_view: content.placed && visible && view_bottom > 0 && view_top < height
                    property bool reached: false
                    onIn_viewChanged: if (in_view) reached = true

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

    // The entry's scroll comes back when the page is made for it, and when another entry of the
    // same page is shown.
    function scroll_to(offset) {
        scroller.contentY = Math.min(offset, Math.max(0, scroller.contentHeight - scroller.height))
    }
    Component.onCompleted: Qt.callLater(() => scroll_to(view.navigator.restore_offset))
    Connections {
        target: page.view.navigator
        function onScroll_restore_requested(offset) { page.scroll_to(offset) }
    }

    LibraryDrag {
        id: album_ghost
        parent: page.Window.window ? page.Window.window.contentItem : page
    }
}
