import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// One playlist of the index: its cover, name and counts, and a play button while the pointer is
// over the row. A click opens the playlist; the button plays it without leaving the index.
Rectangle {
    id: row
    required property int index
    required property string playlist_id
    required property string name
    required property string meta
    required property var covers
    required property PlaylistsIndexModel playlists
    required property ArtLru art_cache
    required property int density
    signal menu_requested(int row, point at)
    /// A click on the row, by either button, before what it does: its list takes the keys there.
    signal chosen()

    readonly property real cover_side: [38, 46, 54][density] || 46
    objectName: "playlist-row-" + index
    height: [56, 66, 76][density] || 66
    color: area.containsMouse ? Theme.hover : "transparent"

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => {
            row.chosen()
            if (mouse.button === Qt.RightButton) row.menu_requested(row.index, mapToItem(null, mouse.x, mouse.y))
            else row.playlists.open_row(row.index)
        }
    }

    PlaylistCover {
        id: cover
        x: Theme.rem(1.25)
        anchors.verticalCenter: parent.verticalCenter
        side: row.cover_side
        paths: row.covers
        art_cache: row.art_cache
    }

    Column {
        anchors {
            left: cover.right
            leftMargin: Theme.rem(1)
            right: play.left
            rightMargin: Theme.rem(1)
            verticalCenter: parent.verticalCenter
        }
        spacing: Theme.rem(0.125)
        Kit.Label {
            objectName: "playlist-name"
            width: parent.width
            text: row.name
            size: 16.5
            font.family: Theme.heading_family
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        Kit.Label {
            objectName: "playlist-meta"
            text: row.meta
            mono: true
            size: 11.5
            color: Theme.muted
        }
    }

    Rectangle {
        id: play
        objectName: "pl-row-play-" + row.index
        anchors { right: parent.right; rightMargin: Theme.rem(1.25); verticalCenter: parent.verticalCenter }
        width: 30
        height: 30
        // Hidden, it keeps its place, so the name's width stays as the pointer comes and goes.
        opacity: area.containsMouse || play_area.containsMouse ? 1 : 0
        color: play_area.containsMouse ? Theme.accent : Theme.text
        IconImage {
            anchors.centerIn: parent
            icon: Icon.Play
            size: 13
            color: Theme.background
        }
        MouseArea {
            id: play_area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row.playlists.play_row(row.index)
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.border
    }
}
