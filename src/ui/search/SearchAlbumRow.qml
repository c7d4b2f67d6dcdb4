import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// One album a search found: cover, title, artist, label and date; a click opens its page, and a
// right click, the menu key or Shift+F10 asks for its menu.
Rectangle {
    id: row
    required property string album_id
    required property string name
    /// The names of the credit's links.
    required property var artists
    required property string label
    required property string date
    required property int index
    /// Its cover's file, once it is at hand.
    required property string cover
    property ArtLru art_cache: null
    /// What a drag of the row carries to the queue drawer; none, and the row does not drag.
    property LibraryDrag drag_ghost: null
    signal opened(int index)
    signal artist_opened(int index, int artist)
    /// Where in the row the album's menu opens.
    signal menu_requested(string album_id, Item item, real x, real y)

    objectName: "sr-album-" + index
    height: 44
    color: area.containsMouse ? Theme.hover : "transparent"

    // Tab reaches the albums, the arrows step through them, framed in the accent, and Enter opens one.
    activeFocusOnTab: true
    readonly property string key_group: "search-albums"
    function step(forward) {
        const next = nextItemInFocusChain(forward)
        if (next && next.key_group === key_group) next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }
    Keys.onUpPressed: step(false)
    Keys.onDownPressed: step(true)
    Keys.onReturnPressed: opened(index)
    Keys.onEnterPressed: opened(index)
    Keys.onPressed: event => {
        if (!KeyboardUse.opens_menu(event.key, event.modifiers)) return
        menu_requested(album_id, row, Theme.rem(2), height / 2)
        event.accepted = true
    }
    FocusFrame {}

    LibraryDragArea {
        id: area
        objectName: row.objectName + "-area"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        ghost: row.drag_ghost
        album_id: row.album_id
        drag_label: "\u25c9 " + row.name
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton) row.menu_requested(row.album_id, row, mouse.x, mouse.y)
            else row.opened(row.index)
        }
    }

    Row {
        x: Theme.rem(0.5)
        width: parent.width - 2 * Theme.rem(0.5)
        height: parent.height
        spacing: Theme.rem(0.75)
        // What the three text columns share once the cover and the date have their widths.
        readonly property real share: (width - 32 - 78 - 4 * spacing) / 3

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            clip: true
            color: Theme.card
            border.width: 1
            border.color: Theme.border
            CoverImage {
                // Shown with its image, so that a cover on its way changes nothing until it comes.
                visible: ready
                anchors.fill: parent
                anchors.margins: 1
                cache: row.art_cache
                source: row.art_cache !== null ? row.cover : ""
            }
        }
        Kit.Label {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.share
            size: 13.5
            font.weight: Font.Medium
            text: row.name
        }
        ArtistCredits {
            objectName: "sr-al-art-" + row.index
            anchors.verticalCenter: parent.verticalCenter
            width: parent.share
            names: row.artists
            // The rows are made before the first results: most credits name one artist.
            kept_cells: 1
            size: 13
            onActivated: index => row.artist_opened(row.index, index)
        }
        Kit.Label {
            objectName: "sr-album-label"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.share
            mono: true
            size: 11.5
            color: Theme.muted
            text: row.label
        }
        Kit.Label {
            anchors.verticalCenter: parent.verticalCenter
            width: 78
            mono: true
            size: 11.5
            color: Theme.muted
            horizontalAlignment: Text.AlignRight
            text: row.date
        }
    }
}
