import QtQuick
import Vantor

// The tracks of one release, with a heading at each change of disc. A click on a row plays the
// release from there; the row's buttons and star act on the one track and play nothing.
Column {
    id: list
    required property ReleaseModel release
    readonly property var sizings: release.show_artist ? [{px: 28}, 3, 2, {px: 96}, {px: 46}, {px: 24}]
                                                       : [{px: 28}, 3, {px: 96}, {px: 46}, {px: 24}]

    Repeater {
        model: list.release
        delegate: Item {
            id: row
            required property int index
            required property string heading
            required property int position
            required property string number
            required property string title
            required property var artists
            required property string time
            required property bool starred
            required property bool current

            width: list.width
            height: heading.length > 0 ? disc.implicitHeight + 22 : 32
            objectName: heading.length > 0 ? "disc-heading-" + index : "track-row-" + position

            Rectangle {
                visible: row.heading.length > 0
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: Theme.border
            }
            Label {
                id: disc
                visible: row.heading.length > 0
                anchors { left: parent.left; leftMargin: 10; bottom: parent.bottom; bottomMargin: 6 }
                text: row.heading
                mono: true
                size: 10
                font.weight: Font.DemiBold
                color: Theme.muted
            }

            Rectangle {
                anchors.fill: parent
                visible: row.heading.length === 0
                color: area.containsMouse ? Theme.list_hover : "transparent"
                radius: 3

                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: list.release.play_from(row.position, false)
                }

                TableRow {
                    anchors { fill: parent; leftMargin: 10; rightMargin: 10 }
                    sizings: list.sizings

                    Label {
                        text: row.current ? "▶" : row.number
                        mono: true
                        size: 11.5
                        color: row.current ? Theme.accent : Theme.muted
                    }
                    Label {
                        objectName: "track-title-" + row.position
                        text: row.title
                        size: 13
                        elide: Text.ElideRight
                        color: row.current ? Theme.accent : Theme.text
                        font.weight: row.current ? Font.DemiBold : Font.Normal
                    }
                    Label {
                        visible: list.release.show_artist
                        text: row.artists.join(", ")
                        size: 12.5
                        elide: Text.ElideRight
                        color: Theme.muted
                    }
                    Row {
                        spacing: 4
                        opacity: area.containsMouse || next_button.hovered || queue_button.hovered ? 1 : 0
                        TextButton {
                            id: next_button
                            objectName: "track-next-" + row.position
                            label: "Next"
                            row_height: 22
                            onClicked: list.release.queue_track_next(row.position)
                        }
                        TextButton {
                            id: queue_button
                            objectName: "track-queue-" + row.position
                            label: "Queue"
                            row_height: 22
                            onClicked: list.release.queue_track(row.position)
                        }
                    }
                    Label {
                        text: row.time
                        mono: true
                        size: 11.5
                        color: Theme.muted
                        horizontalAlignment: Text.AlignRight
                    }
                    Item {
                        height: 24
                        IconImage {
                            anchors.centerIn: parent
                            icon: row.starred ? Icon.StarFilled : Icon.Star
                            size: 13
                            color: row.starred ? Theme.accent : Theme.muted
                            opacity: row.starred || area.containsMouse || star_area.containsMouse ? 1 : 0
                        }
                        MouseArea {
                            id: star_area
                            objectName: "track-star-" + row.position
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: list.release.toggle_track_star(row.position)
                        }
                    }
                }
            }
        }
    }
}
