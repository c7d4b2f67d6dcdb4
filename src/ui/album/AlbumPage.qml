import QtQuick
import Vantor

// The page of one release: its cover and facts, the album actions, then its tracks by disc.
Flickable {
    id: page
    required property VantorView view
    required property ArtLru art_cache
    readonly property Navigator navigator: view.navigator
    readonly property real side_padding: Theme.rem(1.75)

    objectName: "album-page"
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: width
    contentHeight: body.height + 2 * Theme.rem(1.5)
    ScrollBar.vertical: ScrollBar {}

    AlbumMenu {
        id: page_menu
        view: page.view
        page_menu: true
        tracks_loaded: shown_release.state === 1
    }

    ReleaseModel {
        id: shown_release
        view: page.view
        album_id: page.navigator.page === 2 ? page.navigator.page_id : ""
        with_related: true
    }

    property bool restoring: false
    onContentYChanged: if (!restoring) navigator.note_scroll(contentY, 0)
    onContentHeightChanged: apply_restore()
    property real wanted_offset: -1
    Component.onCompleted: {
        wanted_offset = navigator.restore_offset
        apply_restore()
    }
    function apply_restore() {
        if (wanted_offset < 0) return
        const room = Math.max(contentHeight - height, 0)
        restoring = true
        contentY = Math.min(wanted_offset, room)
        restoring = false
        if (room >= wanted_offset) wanted_offset = -1
    }

    Column {
        id: body
        x: page.side_padding
        y: Theme.rem(1.5)
        width: page.width - 2 * page.side_padding
        spacing: Theme.rem(1.25)

        Label {
            objectName: "album-missing"
            visible: shown_release.state === -1
            text: "This album is not in the library."
            size: 13.5
            color: Theme.muted
        }

        Row {
            visible: shown_release.state !== -1
            width: parent.width
            spacing: Theme.rem(1.5)

            Rectangle {
                id: cover_box
                readonly property real side: Math.min(240, Math.max(140, body.width * 0.28))
                width: side
                height: side
                color: Theme.card
                border.color: Theme.border
                CoverImage {
                    anchors.fill: parent
                    anchors.margins: 1
                    visible: shown_release.cover_path.length > 0 && page.art_cache !== null
                    cache: page.art_cache
                    source: shown_release.cover_path
                }
            }

            Column {
                width: parent.width - cover_box.width - Theme.rem(1.5)
                anchors.bottom: cover_box.bottom
                spacing: Theme.rem(0.5)

                Label {
                    objectName: "album-title"
                    width: parent.width
                    text: shown_release.name
                    size: 28
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                ArtistCredits {
                    width: parent.width
                    height: implicitHeight
                    names: shown_release.artist_names
                    size: 15
                    rest_color: Theme.text
                    onActivated: index => shown_release.open_artist(index)
                }
                Row {
                    spacing: 4
                    LinkText {
                        objectName: "album-label"
                        visible: shown_release.label.length > 0
                        text: shown_release.label
                        mono: true
                        size: 12
                        rest_color: Theme.muted
                        onActivated: shown_release.open_label()
                    }
                    DotSeparator { visible: shown_release.label.length > 0 && shown_release.catalog_number.length > 0 }
                    Label {
                        visible: shown_release.catalog_number.length > 0
                        text: shown_release.catalog_number
                        mono: true
                        size: 12
                        color: Theme.muted
                    }
                    DotSeparator { visible: shown_release.date.length > 0 && (shown_release.label.length > 0 || shown_release.catalog_number.length > 0) }
                    LinkText {
                        visible: shown_release.date.length > 0
                        text: shown_release.date
                        mono: true
                        size: 12
                        rest_color: Theme.muted
                        onActivated: if (shown_release.has_year) shown_release.open_decade()
                    }
                }
                Label {
                    objectName: "album-facts"
                    text: shown_release.facts
                    mono: true
                    size: 11.5
                    color: Theme.muted
                }
                Item { width: 1; height: Theme.rem(0.25) }
                Row {
                    spacing: Theme.rem(0.375)
                    PlayButton {
                        objectName: "album-play"
                        enabled: shown_release.state === 0 || shown_release.state === 1
                        opacity: enabled ? 1 : 0.5
                        onClicked: shown_release.play_from(0, false)
                    }
                    TextButton {
                        objectName: "album-shuffle"
                        label: "Shuffle"
                        visible: shown_release.state === 0 || shown_release.state === 1
                        onClicked: shown_release.play_from(0, true)
                    }
                    TextButton {
                        objectName: "album-next"
                        label: "Play next"
                        visible: shown_release.state === 1
                        onClicked: shown_release.play_next()
                    }
                    TextButton {
                        objectName: "album-queue"
                        label: "Queue"
                        visible: shown_release.state === 1
                        onClicked: shown_release.add_to_queue()
                    }
                    TextButton {
                        objectName: "album-star"
                        label: shown_release.starred ? "★ Favourite" : "☆ Favourite"
                        emphasised: shown_release.starred
                        onClicked: shown_release.toggle_favourite()
                    }
                    TextButton {
                        id: more
                        objectName: "album-more"
                        label: "⋯"
                        onClicked: page_menu.open_for(shown_release.album_id, more, 0, more.height)
                    }
                }
            }
        }

        TrackTable {
            objectName: "album-tracks"
            visible: shown_release.state === 1
            width: parent.width
            height: implicitHeight
            view: page.view
            rows: shown_release.track_rows
            sizes: shown_release.sizes
            show_header: false
            fit_rows: true
            sortable: false
        }

        Column {
            visible: shown_release.state === 0 || shown_release.state === 2 || shown_release.state === 3
            spacing: Theme.rem(0.5)
            Label {
                objectName: "album-status"
                text: shown_release.status_text
                mono: true
                size: 12
                color: Theme.muted
            }
            TextButton {
                objectName: "album-retry"
                visible: shown_release.state === 3
                label: "Try again"
                onClicked: shown_release.retry()
            }
        }
        // Up to three rows of other releases: more by the artist, on the label, with the same people.
        Column {
            objectName: "album-related"
            visible: shown_release.state !== -1
            width: parent.width
            topPadding: Theme.rem(0.75)
            spacing: Theme.rem(1.5)

            Repeater {
                model: shown_release.related
                Column {
                    id: related_section
                    required property var modelData
                    required property int index
                    width: parent.width
                    spacing: Theme.rem(0.75)

                    Item {
                        width: parent.width
                        height: caption.implicitHeight + Theme.rem(0.375) + 1
                        Label {
                            id: caption
                            objectName: "album-related-title-" + related_section.index
                            text: related_section.modelData.title
                            mono: true
                            size: 10
                            font.weight: Font.DemiBold
                            font.letterSpacing: 0.6
                            color: Theme.muted
                        }
                        Rectangle {
                            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                            height: 1
                            color: Theme.border
                        }
                    }

                    WrapRow {
                        width: parent.width
                        gap: Theme.rem(1)
                        Repeater {
                            model: related_section.modelData.cards
                            RelatedCard {
                                required property var modelData
                                required property int index
                                objectName: "alb-rel-" + (16 * related_section.index + index)
                                card: modelData
                                art_cache: page.art_cache
                                onOpened: page.navigator.open_album(modelData.id)
                                onArtist_opened: link => shown_release.open_album_artist(modelData.id, link)
                            }
                        }
                    }
                }
            }
        }
    }
}
