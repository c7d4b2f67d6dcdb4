import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// One shelf: its name, a line of counts, years and top names, and the covers of its newest
// releases. A click opens the shelf; a cover opens its album, or plays it with ⌘ or ⇧ held.
Rectangle {
    id: row
    required property int index
    required property string name
    required property string summary
    required property var covers
    required property ShelvesPageModel shelves
    required property int density
    required property Covers covers_source
    property ArtLru art_cache: null
    // A tile that lacks its cover asks again when that one arrives; the others stay as they are.
    Connections {
        target: row.covers_source
        function onCover_ready(cover_id, size) {
            if (size !== 300) return
            for (let at = 0; at < covers_repeater.count; ++at) {
                const tile = covers_repeater.itemAt(at)
                if (tile && tile.modelData.album_id === cover_id) tile.arrivals++
            }
        }
    }
    signal menu_requested(int row, point at)
    /// A click on the row, by either button, before what it does: its list takes the keys there.
    signal chosen()

    readonly property real tile: [38, 46, 54][density] || 46
    objectName: "shelf-row-" + index
    height: [56, 66, 76][density] || 66
    color: area.containsMouse || tiles_hovered ? Theme.hover : "transparent"
    property bool tiles_hovered: false

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => {
            row.chosen()
            if (mouse.button === Qt.RightButton)
                row.menu_requested(row.index, mapToItem(null, mouse.x, mouse.y))
            else
                row.shelves.open_row(row.index)
        }
    }

    Column {
        anchors { left: parent.left; leftMargin: Theme.rem(1.25); right: tiles.left; rightMargin: Theme.rem(1) }
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.rem(0.25)
        Kit.Label {
            objectName: "shelf-name"
            width: parent.width
            font.family: Theme.display_family
            size: 16
            font.weight: Font.Bold
            text: row.name
        }
        Kit.Label {
            objectName: "shelf-summary"
            width: parent.width
            mono: true
            size: 11.5
            color: Theme.muted
            text: row.summary
        }
    }

    Row {
        id: tiles
        anchors { right: parent.right; rightMargin: Theme.rem(1.25); verticalCenter: parent.verticalCenter }
        spacing: Theme.rem(0.375)
        Repeater {
            id: covers_repeater
            model: row.covers
            Rectangle {
                id: cover
                required property var modelData
                required property int index
                property int arrivals: 0
                objectName: "cover-" + index
                width: row.tile
                height: row.tile
                color: Theme.card

                CoverMark {
                    visible: !art.visible || !art.ready
                }
                CoverImage {
                    id: art
                    visible: ready
                    anchors.fill: parent
                    anchors.margins: 1
                    cache: row.art_cache
                    source: row.art_cache !== null && cover.arrivals >= 0 ? row.covers_source.cover_path(cover.modelData.album_id, 300) : ""
                }

                Rectangle {
                    anchors.fill: parent
                    color: "transparent"
                    border.width: 1
                    border.color: cover_area.containsMouse || cover.modelData.album_id === row.shelves.current_album
                                  ? Theme.accent : Theme.border
                }

                MouseArea {
                    id: cover_area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onContainsMouseChanged: row.tiles_hovered = containsMouse
                    onClicked: mouse => row.shelves.open_cover(
                                   row.index, cover.index,
                                   (mouse.modifiers & (Qt.ControlModifier | Qt.MetaModifier | Qt.ShiftModifier)) !== 0)
                }
            }
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.border
    }
}
