import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The header line of the album opened in the table: its actions while its tracks are there, its
// star, its count and length, the way to its page, and the close button.
ExpandedLine {
    id: header
    required property var model_row
    required property AlbumTableModel table_model
    clip: true

    Row {
        id: actions
        x: Theme.rem(1.5)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.rem(0.375)

        PlayButton {
            objectName: "tbl-play-" + header.model_row.album_position
            visible: header.model_row.has_tracks
            label: ""
            height: 22
            onClicked: header.table_model.play(false)
        }
        TextButton {
            objectName: "tbl-shuf-" + header.model_row.album_position
            visible: header.model_row.has_tracks
            label: "Shuffle"
            row_height: 22
            onClicked: header.table_model.play(true)
        }
        TextButton {
            objectName: "tbl-next-" + header.model_row.album_position
            visible: header.model_row.has_tracks
            label: "Next"
            row_height: 22
            onClicked: header.table_model.play_next()
        }
        TextButton {
            objectName: "tbl-add-" + header.model_row.album_position
            visible: header.model_row.has_tracks
            label: "+Queue"
            row_height: 22
            onClicked: header.table_model.add_to_queue()
        }
        TextButton {
            objectName: "tbl-star-" + header.model_row.album_position
            emphasised: header.model_row.starred
            row_height: 22
            implicitWidth: 12 + 2 * Theme.rem(0.375)
            onClicked: header.table_model.toggle_favourite()
            IconImage {
                anchors.centerIn: parent
                icon: header.model_row.starred ? Icon.StarFilled : Icon.Star
                size: 12
                color: header.model_row.starred ? Theme.background : Theme.accent
            }
            Accessible.name: header.model_row.starred ? "Remove favourite" : "Favourite"
        }
    }

    Kit.Label {
        objectName: "tbl-exp-summary"
        anchors { left: actions.right; leftMargin: Theme.rem(0.375); right: open_page.left; rightMargin: Theme.rem(0.375); verticalCenter: parent.verticalCenter }
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        text: header.model_row.line_text
        mono: true
        size: 11
        color: Theme.muted
    }

    TextButton {
        id: open_page
        objectName: "tbl-open-" + header.model_row.album_position
        anchors { right: close_box.left; rightMargin: Theme.rem(0.375); verticalCenter: parent.verticalCenter }
        label: "Album page \u2192"
        row_height: 22
        onClicked: header.table_model.open_page()
    }

    Rectangle {
        id: close_box
        objectName: "tbl-close-" + header.model_row.album_position
        anchors { right: parent.right; rightMargin: Theme.rem(1); verticalCenter: parent.verticalCenter }
        width: 22
        height: 22
        color: close_area.containsMouse ? Theme.hover : "transparent"
        IconImage {
            anchors.centerIn: parent
            icon: Icon.Close
            size: 12
            color: Theme.muted
        }
        MouseArea {
            id: close_area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: header.table_model.close()
        }
        Accessible.role: Accessible.Button
        Accessible.name: "Close"
    }
}
