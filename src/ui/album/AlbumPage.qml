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

    ReleaseModel {
        id: release
        view: page.view
        album_id: page.navigator.page === 2 ? page.navigator.page_id : ""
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
            visible: release.state === -1
            text: "This album is not in the library."
            size: 13.5
            color: Theme.muted
        }

        Row {
            visible: release.state !== -1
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
                    visible: release.cover_path.length > 0 && page.art_cache !== null
                    cache: page.art_cache
                    source: release.cover_path
                }
            }

            Column {
                width: parent.width - cover_box.width - Theme.rem(1.5)
                anchors.bottom: cover_box.bottom
                spacing: Theme.rem(0.5)

                Label {
                    objectName: "album-title"
                    width: parent.width
                    text: release.name
                    size: 28
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                ArtistCredits {
                    width: parent.width
                    height: implicitHeight
                    names: release.artist_names
                    size: 15
                    rest_color: Theme.text
                    onActivated: index => release.open_artist(index)
                }
                Row {
                    spacing: 4
                    LinkText {
                        objectName: "album-label"
                        visible: release.label.length > 0
                        text: release.label
                        mono: true
                        size: 12
                        rest_color: Theme.muted
                        onActivated: release.open_label()
                    }
                    DotSeparator { visible: release.label.length > 0 && release.catalog_number.length > 0 }
                    Label {
                        visible: release.catalog_number.length > 0
                        text: release.catalog_number
                        mono: true
                        size: 12
                        color: Theme.muted
                    }
                    DotSeparator { visible: release.date.length > 0 && (release.label.length > 0 || release.catalog_number.length > 0) }
                    LinkText {
                        visible: release.date.length > 0
                        text: release.date
                        mono: true
                        size: 12
                        rest_color: Theme.muted
                        onActivated: if (release.has_year) release.open_decade()
                    }
                }
                Label {
                    objectName: "album-facts"
                    text: release.facts
                    mono: true
                    size: 11.5
                    color: Theme.muted
                }
                Item { width: 1; height: Theme.rem(0.25) }
                Row {
                    spacing: Theme.rem(0.375)
                    PlayButton {
                        objectName: "album-play"
                        enabled: release.state === 0 || release.state === 1
                        opacity: enabled ? 1 : 0.5
                        onClicked: release.play_from(0, false)
                    }
                    TextButton {
                        objectName: "album-shuffle"
                        label: "Shuffle"
                        visible: release.state === 0 || release.state === 1
                        onClicked: release.play_from(0, true)
                    }
                    TextButton {
                        objectName: "album-next"
                        label: "Play next"
                        visible: release.state === 1
                        onClicked: release.play_next()
                    }
                    TextButton {
                        objectName: "album-queue"
                        label: "Queue"
                        visible: release.state === 1
                        onClicked: release.add_to_queue()
                    }
                    TextButton {
                        objectName: "album-star"
                        label: release.starred ? "★ Favourite" : "☆ Favourite"
                        emphasised: release.starred
                        onClicked: release.toggle_favourite()
                    }
                }
            }
        }

        ReleaseTrackList {
            visible: release.state === 1
            width: parent.width
            release: release
        }

        Column {
            visible: release.state === 0 || release.state === 2 || release.state === 3
            spacing: Theme.rem(0.5)
            Label {
                objectName: "album-status"
                text: release.status_text
                mono: true
                size: 12
                color: Theme.muted
            }
            TextButton {
                objectName: "album-retry"
                visible: release.state === 3
                label: "Try again"
                onClicked: release.retry()
            }
        }
    }
}
