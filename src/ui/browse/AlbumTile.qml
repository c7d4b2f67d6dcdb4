import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// One album card: in the grid a cover with the title, credit and meta line under it; on the
// contact sheet a bare cover that shows its title while hovered, open or playing. A click opens
// the album in place (a second its page); the play button plays it and opens nothing.
Item {
    id: tile
    required property var card
    required property BrowseModel browse
    required property ArtLru art_cache
    required property real card_width
    required property bool contact
    /// What a drag of the cover carries to the queue drawer.
    property LibraryDrag drag_ghost: null
    /// The keyboard's tile in the grid: framed in the accent.
    property bool key_focus: false
    /// A click on the cover or a right click on the tile, before what it does: the grid takes the
    /// keys at this tile.
    signal chosen()

    readonly property bool marked: card.expanded || card.current
    readonly property bool hovered: hover.hovered

    objectName: "tile-" + card.id
    width: card_width
    height: contact ? card_width : card_width + 2.5 + texts.implicitHeight

    HoverHandler { id: hover }

    // Under everything else: a right click that no link took opens the album's menu.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: mouse => {
            tile.chosen()
            tile.browse.menu_requested(tile.card.id, tile, mouse.x, mouse.y)
        }
    }

    Rectangle {
        id: art
        objectName: "art"
        width: tile.card_width
        height: tile.card_width
        color: Theme.card

        // Where no cover shows, yet or at all: the record's mark, and on the contact sheet, which
        // names nothing else, the album's title.
        Item {
            objectName: "tile-placeholder"
            anchors.fill: parent
            visible: !cover.visible || !cover.ready
            CoverMark {
                anchors.verticalCenterOffset: tile.contact ? -Theme.rem(0.5) : 0
            }
            Kit.Label {
                objectName: "tile-placeholder-title"
                visible: tile.contact && !info.visible
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.rem(0.5) }
                horizontalAlignment: Text.AlignHCenter
                text: tile.card.name
                size: 10.5
                color: Theme.muted
            }
        }
        CoverImage {
            id: cover
            anchors.fill: parent
            visible: tile.card.cover.length > 0 && tile.art_cache !== null
            cache: tile.art_cache
            source: tile.card.cover
        }
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.color: tile.marked ? Theme.accent : Theme.border
        }
        LibraryDragArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            ghost: tile.drag_ghost
            album_id: tile.card.id
            drag_label: "\u25c9 " + tile.card.name
            onClicked: {
                tile.chosen()
                tile.browse.click_album(tile.card.id)
            }
        }

        // The contact sheet marks an album kept on this machine.
        Rectangle {
            objectName: "tile-kept"
            visible: tile.contact && tile.card.kept === true
            x: 6
            y: 6
            width: 12
            height: 12
            color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, Theme.background.a * 0.92)
            Rectangle {
                anchors.centerIn: parent
                width: 6
                height: 6
                radius: 3
                color: Theme.text
            }
        }

        Rectangle {
            id: info
            visible: tile.contact && (tile.marked || tile.hovered)
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: info_column.implicitHeight + 2 * Theme.rem(0.375)
            color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, Theme.background.a * 0.93)
            Column {
                id: info_column
                x: Theme.rem(0.5)
                y: Theme.rem(0.375)
                width: parent.width - 2 * Theme.rem(0.5)
                Kit.Label {
                    width: parent.width
                    text: tile.card.name
                    size: 11.5
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    color: tile.marked ? Theme.accent : Theme.text
                }
                Kit.Label {
                    width: parent.width
                    text: tile.card.artists.join(", ")
                    size: 10.5
                    elide: Text.ElideRight
                    color: Theme.muted
                }
            }
        }

        Rectangle {
            id: play
            objectName: "tile-play"
            readonly property real side: tile.contact ? 28 : 30
            visible: tile.card.current || tile.hovered
            width: side
            height: side
            x: tile.contact ? parent.width - side - 6 : parent.width - side - 7
            y: tile.contact ? 6 : parent.height - side - 7
            color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, Theme.background.a * 0.92)
            border.color: tile.card.current ? Theme.accent : Theme.text
            opacity: play_area.containsMouse ? 0.88 : 1
            IconImage {
                anchors.centerIn: parent
                icon: tile.card.playing ? Icon.Pause : Icon.Play
                size: 13.5
                color: tile.card.current ? Theme.accent : Theme.text
            }
            MouseArea {
                id: play_area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: tile.browse.play_album(tile.card.id)
            }
        }
    }

    Column {
        id: texts
        visible: !tile.contact
        anchors { top: art.bottom; topMargin: Theme.rem(0.375); left: parent.left; right: parent.right }
        spacing: 2.5

        LinkText {
            objectName: "title"
            width: parent.width
            text: tile.card.name
            size: 13.5
            font.weight: tile.marked ? Font.Bold : Font.DemiBold
            rest_color: tile.marked ? Theme.accent : Theme.text
            elide: Text.ElideRight
            onActivated: tile.browse.click_album(tile.card.id)
        }
        ArtistCredits {
            objectName: tile.objectName + "-artists"
            width: parent.width
            height: implicitHeight
            names: tile.card.artists
            size: 12.5
            onActivated: index => tile.browse.open_artist(tile.card.id, index)
        }
        LinkText {
            width: parent.width
            text: tile.card.meta
            visible: text.length > 0
            mono: true
            size: 10.5
            rest_color: Qt.rgba(Theme.muted.r, Theme.muted.g, Theme.muted.b, Theme.muted.a * 0.85)
            elide: Text.ElideRight
            enabled: tile.card.label.length > 0
            onActivated: tile.browse.open_label(tile.card.label)
        }
    }

    FocusFrame {
        objectName: "tile-focus"
        shown: tile.key_focus
        fills: false
        width: art.width
        height: art.height
    }
}
