import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// One recently played track: a click makes it the whole queue and plays it; with ⌥ held it is
// only previewed.
Rectangle {
    id: row
    required property int index
    required property string track_id
    required property string title
    required property var artists
    required property string time
    required property string cover_path
    required property QueueDrawerModel drawer_model
    property ArtLru art_cache: null
    signal menu_requested(int row, point at)
    /// A click on the row, by either button, before what it does: its list takes the keys there.
    signal chosen()

    objectName: "hist-row-" + index
    color: hover.hovered ? Theme.hover : "transparent"

    HoverHandler { id: hover }

    MouseArea {
        objectName: row.objectName + "-area"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => {
            row.chosen()
            if (mouse.button === Qt.RightButton) row.menu_requested(row.index, mapToItem(null, mouse.x, mouse.y))
            else row.drawer_model.play_history(row.index, (mouse.modifiers & Qt.AltModifier) !== 0)
        }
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
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 34 - 36 - 2 * parent.spacing
            spacing: Theme.rem(0.25)
            Kit.Label {
                width: parent.width
                size: 13
                text: row.title
            }
            ArtistCredits {
                objectName: "qh-art-" + row.index
                width: parent.width
                height: 15
                names: row.artists
                size: 11.5
                family: Theme.display_family
                onActivated: link => row.drawer_model.open_artist(true, row.index, link)
            }
        }

        Kit.Label {
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            horizontalAlignment: Text.AlignRight
            mono: true
            size: 11
            text: row.time
            color: Theme.muted
        }
    }
}
