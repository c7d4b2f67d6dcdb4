import QtQuick
import Vantor
// The kit's plain-text label, named as such: a release's texts come from the server.
import Vantor as Kit

// The Split layout: a narrow index of the page's albums, and beside it the selected album with its
// facts, actions and tracks. A click on a row changes only the inspector; a double click opens
// the album's page.
Item {
    id: split
    required property VantorView view
    required property BrowseModel browse
    required property ArtLru art_cache
    signal menu_requested(string album_id, Item item, real x, real y)

    objectName: "album-split"

    AlbumSplitModel {
        id: split_model
        objectName: "album-split-model"
        browse: split.browse
    }

    ReleaseModel {
        id: inspected
        view: split.view
        album_id: split_model.selected_id
    }

    // The inspector keeps room for its cover beside its facts and for readable track rows; the index
    // gives up width for it, down to a narrow list of its own.
    readonly property real inspector_least: 420
    readonly property real index_least: 200

    ListView {
        id: index_list
        objectName: "split-index"
        // Its current row's unseen highlight jumps: gliding, it would draw frames for seconds.
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        width: Math.max(split.index_least, Math.min(336, split.width - 1 - split.inspector_least))
        height: parent.height
        clip: true
        model: split_model
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        cacheBuffer: 300
        ScrollBar.vertical: ScrollBar {}

        // The keyboard: Tab reaches the index, the arrows move its framed row and show that album
        // beside it, Enter opens its page as a double click does, and the menu key its menu.
        activeFocusOnTab: true
        keyNavigationEnabled: true
        currentIndex: -1
        highlight: Rectangle {
            objectName: "split-focus"
            z: 2
            visible: index_list.activeFocus
            color: "transparent"
            border.width: 1
            border.color: Theme.accent
        }
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
        onCurrentIndexChanged: if (activeFocus && currentIndex >= 0) split_model.click(currentIndex, 1)
        Keys.onReturnPressed: if (currentIndex >= 0) split_model.click(currentIndex, 2)
        Keys.onEnterPressed: if (currentIndex >= 0) split_model.click(currentIndex, 2)
        Keys.onPressed: event => {
            if (!KeyboardUse.opens_menu(event.key, event.modifiers) || currentItem === null) return
            split.menu_requested(currentItem.album_id, currentItem, Theme.rem(2), currentItem.height / 2)
            event.accepted = true
        }
        readonly property RowMenuKeys row_keys: RowMenuKeys { list_view: index_list }

        ListScrollKeeper {
            list: index_list
            navigator: split.view.navigator
        }

        delegate: Rectangle {
            id: row
            required property int index
            required property string album_id
            required property string name
            required property var artists
            required property string meta
            required property string cover
            required property bool selected
            required property bool current

            objectName: "sp-row-" + index
            width: ListView.view.width
            height: split_model.row_height
            color: row_hover.hovered ? Theme.list_hover : selected ? Theme.accent_tint : "transparent"

            HoverHandler { id: row_hover }

            LibraryDragArea {
                id: row_area
                objectName: row.objectName + "-area"
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                cursorShape: Qt.PointingHandCursor
                ghost: split_ghost
                album_id: row.album_id
                drag_label: "\u25c9 " + row.name
                onClicked: mouse => {
                    // The list takes the keys at the row, so that its menu hands them back there.
                    index_list.row_keys.hold(row.index)
                    if (mouse.button === Qt.RightButton) split.menu_requested(row.album_id, row, mouse.x, mouse.y)
                    else split_model.click(row.index, 1)
                }
                onDoubleClicked: mouse => { if (mouse.button === Qt.LeftButton) split_model.click(row.index, 2) }
            }

            Rectangle {
                visible: row.selected
                width: 2
                height: parent.height
                color: Theme.accent
            }

            Rectangle {
                id: thumb
                x: Theme.rem(0.75)
                anchors.verticalCenter: parent.verticalCenter
                width: 34
                height: 34
                color: Theme.card
                clip: true
                CoverImage {
                    anchors.fill: parent
                    visible: row.cover.length > 0 && split.art_cache !== null
                    cache: split.art_cache
                    source: row.cover
                }
                Rectangle {
                    anchors.fill: parent
                    color: "transparent"
                    border.color: row.selected || row.current ? Theme.accent : Theme.border
                }
            }

            Column {
                anchors { left: thumb.right; leftMargin: Theme.rem(0.625); right: parent.right; rightMargin: Theme.rem(0.75); verticalCenter: parent.verticalCenter }
                spacing: 2
                Row {
                    width: parent.width
                    spacing: Theme.rem(0.25)
                    IconImage {
                        id: mark
                        visible: row.current
                        anchors.verticalCenter: parent.verticalCenter
                        icon: Icon.Waveform
                        size: 11.5
                        color: Theme.accent
                    }
                    Kit.Label {
                        width: parent.width - (mark.visible ? mark.width + parent.spacing : 0)
                        text: row.name
                        size: 13
                        elide: Text.ElideRight
                        font.weight: row.selected ? Font.DemiBold : Font.Medium
                        color: row.selected || row.current ? Theme.accent : Theme.text
                    }
                }
                Item {
                    width: parent.width
                    height: row_meta.implicitHeight
                    clip: true
                    // The names' own width, which the credit cannot tell before it has one.
                    Kit.Label {
                        id: credits_width
                        visible: false
                        text: row.artists.join(", ")
                        size: 11
                    }
                    ArtistCredits {
                        id: row_credits
                        objectName: row.objectName + "-artists"
                        // The names keep a few letters where the facts after them would take all.
                        width: Math.min(credits_width.implicitWidth + 2,
                                        Math.max(48, parent.width - row_meta.implicitWidth))
                        height: parent.height
                        names: row.artists
                        size: 11
                        onActivated: index => split_model.open_artist(row.index, index)
                    }
                    Kit.Label {
                        id: row_meta
                        x: row_credits.width
                        width: Math.min(implicitWidth, parent.width - x)
                        text: row.meta
                        mono: true
                        size: 11
                        color: Theme.muted
                    }
                }
            }
        }
    }

    Rectangle {
        x: index_list.width
        width: 1
        height: parent.height
        color: Theme.border
    }

    Flickable {
        id: inspector
        objectName: "split-inspector"
        x: index_list.width + 1
        width: parent.width - x
        height: parent.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: hero.height + tracks.height
        ScrollBar.vertical: ScrollBar {}

        // The control with the keys stays in view, and Page Up, Page Down, Home and End scroll it.
        ScrollKeys {
            id: inspector_keys
            page: inspector
        }
        Keys.onPressed: event => inspector_keys.press(event)

        Rectangle {
            id: hero
            // Too narrow for the cover beside readable texts, the inspector puts the cover above them.
            readonly property bool stacked: width - 2 * Theme.rem(1.5) - hero_cover.width - Theme.rem(1.25) < 240
            width: inspector.width
            height: (stacked ? hero_cover.height + Theme.rem(1.25) + hero_text.implicitHeight
                             : Math.max(hero_cover.height, hero_text.implicitHeight)) + 2 * Theme.rem(1.5)
            color: Theme.background

            // Cover and texts stand on the hero's bottom edge; a tall text column makes the hero taller.
            Rectangle {
                id: hero_cover
                objectName: "sp-cover"
                x: Theme.rem(1.5)
                y: hero.stacked ? Theme.rem(1.5) : hero.height - Theme.rem(1.5) - height
                width: 168
                height: 168
                color: Theme.card
                clip: true
                CoverImage {
                    anchors.fill: parent
                    visible: inspected.cover_path.length > 0 && split.art_cache !== null
                    cache: split.art_cache
                    source: inspected.cover_path
                }
                Rectangle {
                    anchors.fill: parent
                    color: "transparent"
                    border.color: Theme.border
                }
            }

            Column {
                id: hero_text
                objectName: "sp-texts"
                x: hero.stacked ? Theme.rem(1.5) : hero_cover.x + hero_cover.width + Theme.rem(1.25)
                y: hero.height - Theme.rem(1.5) - implicitHeight
                width: hero.width - x - Theme.rem(1.5)
                spacing: Theme.rem(0.25)

                Kit.Label {
                    objectName: "sp-type"
                    text: inspected.release_type.length > 0 ? inspected.release_type.toUpperCase() : "RELEASE"
                    mono: true
                    size: 10
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.6
                    color: Theme.second_accent
                }
                Kit.Label {
                    objectName: "sp-title"
                    width: parent.width
                    text: inspected.name
                    size: 32
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 36
                }
                ArtistCredits {
                    objectName: "sp-artists"
                    width: parent.width
                    height: implicitHeight
                    wrap: true
                    names: inspected.artist_names
                    size: 16
                    rest_color: Theme.text
                    onActivated: index => inspected.open_artist(index)
                }
                // Label, catalogue number, date, genres and length, each only when there is one; a
                // separator stays at the end of its line with the part before it.
                WrapRow {
                    id: facts
                    objectName: "sp-facts"
                    width: parent.width
                    gap: 0
                    readonly property bool after_date: inspected.genres.length > 0 || inspected.duration.length > 0
                    readonly property bool after_catno: inspected.date.length > 0 || after_date
                    readonly property bool after_label: inspected.catalog_number.length > 0 || after_catno
                    Row {
                        visible: inspected.label.length > 0
                        LinkText {
                            id: facts_label
                            objectName: "sp-label"
                            width: Math.min(implicitWidth, facts.width - label_dot.width)
                            text: inspected.label
                            mono: true
                            size: 11.5
                            rest_color: Theme.muted
                            onActivated: inspected.open_label()
                        }
                        DotSeparator { id: label_dot; visible: facts.after_label; mono: true; size: 11.5 }
                    }
                    Row {
                        visible: inspected.catalog_number.length > 0
                        Kit.Label {
                            text: inspected.catalog_number
                            mono: true
                            size: 11.5
                            color: Theme.muted
                        }
                        DotSeparator { visible: facts.after_catno; mono: true; size: 11.5 }
                    }
                    Row {
                        visible: inspected.date.length > 0
                        LinkText {
                            objectName: "sp-year"
                            enabled: inspected.has_year
                            text: inspected.date
                            mono: true
                            size: 11.5
                            rest_color: Theme.muted
                            onActivated: inspected.open_decade()
                        }
                        DotSeparator { visible: facts.after_date; mono: true; size: 11.5 }
                    }
                    Repeater {
                        model: inspected.genres
                        Row {
                            id: genre_part
                            required property string modelData
                            required property int index
                            LinkText {
                                objectName: "sp-genre-" + genre_part.index
                                text: genre_part.modelData
                                mono: true
                                size: 11.5
                                rest_color: Theme.muted
                                onActivated: inspected.open_genre(genre_part.index)
                            }
                            DotSeparator {
                                visible: genre_part.index < inspected.genres.length - 1 || inspected.duration.length > 0
                                mono: true
                                size: 11.5
                            }
                        }
                    }
                    Kit.Label {
                        visible: inspected.duration.length > 0
                        text: inspected.duration
                        mono: true
                        size: 11.5
                        color: Theme.muted
                    }
                }
                WrapRow {
                    topPadding: Theme.rem(0.625)
                    width: parent.width
                    PlayButton {
                        objectName: "sp-play"
                        visible: inspected.state === 1
                        onClicked: inspected.play_from(0, false)
                    }
                    TextButton {
                        objectName: "sp-shuf"
                        visible: inspected.state === 1
                        label: "Shuffle"
                        row_height: 28
                        onClicked: inspected.play_from(0, true)
                    }
                    TextButton {
                        objectName: "sp-next"
                        visible: inspected.state === 1
                        label: "Play next"
                        row_height: 28
                        onClicked: inspected.play_next()
                    }
                    TextButton {
                        objectName: "sp-add"
                        visible: inspected.state === 1
                        label: "Queue"
                        row_height: 28
                        onClicked: inspected.add_to_queue()
                    }
                    TextButton {
                        objectName: "sp-star"
                        emphasised: inspected.starred
                        row_height: 28
                        implicitWidth: 13 + 2 * Theme.rem(0.5)
                        onClicked: inspected.toggle_favourite()
                        IconImage {
                            anchors.centerIn: parent
                            icon: inspected.starred ? Icon.StarFilled : Icon.Star
                            size: 13
                            color: inspected.starred ? Theme.background : Theme.accent
                        }
                        Accessible.name: inspected.starred ? "Remove favourite" : "Favourite"
                    }
                    TextButton {
                        objectName: "sp-open"
                        label: "Album page \u2192"
                        row_height: 28
                        onClicked: split.view.navigator.open_album(inspected.album_id)
                    }
                }
            }

            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: Theme.border
            }
        }

        Item {
            id: tracks
            y: hero.height
            width: inspector.width
            height: (inspected.state === 1 ? track_table.height : status.implicitHeight) + 2 * Theme.rem(1.5)

            TrackTable {
                id: track_table
                objectName: "sp-tracks"
                visible: inspected.state === 1
                x: Theme.rem(1.5)
                y: Theme.rem(1.5)
                width: parent.width - 2 * Theme.rem(1.5)
                height: implicitHeight
                view: split.view
                rows: inspected.track_rows
                sizes: inspected.sizes
                show_header: false
                fit_rows: true
                sortable: false
            }
            Kit.Label {
                id: status
                objectName: "sp-status"
                visible: inspected.state !== 1
                x: Theme.rem(1.5)
                y: Theme.rem(1.5)
                topPadding: Theme.rem(1)
                bottomPadding: Theme.rem(1)
                text: inspected.waits_for_sign_in ? "Sign in to Navidrome to load tracks" : inspected.status_text
                mono: true
                size: Theme.rem(0.75)
                color: Theme.muted
            }
        }
    }

    LibraryDrag {
        id: split_ghost
        parent: split.Window.window ? split.Window.window.contentItem : split
    }
}
