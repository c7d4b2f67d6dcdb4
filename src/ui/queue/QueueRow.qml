import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// One entry of the queue: cover, title and credits, length, and a remove button on hover. A click
// plays it; dragged onto another row it lands above that one. The current entry is marked.
Rectangle {
    id: row
    required property int index
    required property string track_id
    required property string title
    required property var artists
    required property string time
    required property string cover_path
    required property bool current
    required property QueueDrawerModel drawer_model
    required property Item ghost
    property bool playing: false
    property ArtLru art_cache: null
    signal menu_requested(int row, point at)
    /// A click on the row, by either button, before what it does: its list takes the keys there.
    signal chosen()

    objectName: "queue-row-" + index
    // The pointer's light shows over the current entry's tint too; its accent edge stays.
    color: hover.hovered ? Theme.hover : current ? Theme.accent_tint : "transparent"

    HoverHandler { id: hover }

    MouseArea {
        id: area
        objectName: row.objectName + "-area"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        preventStealing: true
        drag.target: row.ghost
        drag.threshold: 6
        onPressed: mouse => {
            if (mouse.button !== Qt.LeftButton) return
            const at = mapToItem(row.ghost.parent, mouse.x, mouse.y)
            row.ghost.x = at.x
            row.ghost.y = at.y
            row.ghost.from_index = row.index
            row.ghost.from_id = row.track_id
            row.ghost.label = "\u2195 " + row.title
            row.ghost.source_area = area
        }
        onReleased: if (drag.active) row.ghost.Drag.drop()
        onClicked: mouse => {
            row.chosen()
            if (mouse.button === Qt.RightButton) row.menu_requested(row.index, mapToItem(null, mouse.x, mouse.y))
            else row.drawer_model.play(row.index, row.track_id)
        }
    }

    DropHighlight {
        kind: "queue-row"
        onDropped: drop => {
            row.drawer_model.drop_row(drop.source.from_index, drop.source.from_id, row.index, row.track_id)
            drop.accept()
        }
    }

    Rectangle {
        visible: row.current
        width: 2
        height: parent.height
        color: Theme.accent
    }

    Row {
        x: Theme.rem(0.75)
        width: parent.width - 2 * Theme.rem(0.75)
        height: parent.height
        spacing: Theme.rem(0.625)

        CoverBox {
            anchors.verticalCenter: parent.verticalCenter
            cache: row.art_cache
            source: row.cover_path
        }

        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 34 - 36 - 22 - 3 * parent.spacing
            spacing: Theme.rem(0.25)
            Row {
                width: parent.width
                spacing: Theme.rem(0.375)
                IconImage {
                    visible: row.current
                    anchors.verticalCenter: parent.verticalCenter
                    icon: row.playing ? Icon.Waveform : Icon.Pause
                    size: 11.5
                    color: Theme.accent
                }
                Kit.Label {
                    objectName: row.objectName + "-title"
                    width: parent.width - (row.current ? 11.5 + parent.spacing : 0)
                    size: 13
                    text: row.title
                    font.weight: row.current ? Font.DemiBold : Font.Normal
                    color: row.current ? Theme.accent : Theme.text
                }
            }
            ArtistCredits {
                objectName: "q-art-" + row.index
                width: parent.width
                height: 15
                names: row.artists
                size: 11.5
                family: Theme.display_family
                onActivated: link => row.drawer_model.open_artist(false, row.index, link)
            }
        }

        Kit.Label {
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            horizontalAlignment: Text.AlignRight
            mono: true
            size: 11
            text: row.time
            color: row.current ? Theme.accent : Theme.muted
        }

        Rectangle {
            objectName: "q-rm-" + row.index
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            opacity: hover.hovered ? 1 : 0
            color: remove_area.containsMouse ? Theme.surface : "transparent"
            IconImage {
                anchors.centerIn: parent
                icon: Icon.Close
                size: 11.5
                color: Theme.muted
            }
            MouseArea {
                id: remove_area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: row.drawer_model.remove(row.index, row.track_id)
            }
            Accessible.role: Accessible.Button
            Accessible.name: "Remove from queue"
        }
    }
}
