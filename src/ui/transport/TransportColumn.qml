import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The centre of the bar: shuffle, previous, play, next and repeat above the elapsed time, the
// seek line and the total or remaining time.
Column {
    id: column
    required property NowPlayingModel model
    /// The colour the column lies on.
    property color ground: Theme.surface
    // In whole pixels, as the column's place is, so that the seek line lies on whole pixels: the
    // pane that draws it while a track plays draws it there, and the two then look the same.
    spacing: Math.round(Theme.rem(0.625))

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Theme.rem(0.375)

        TransportToggle {
            objectName: "np-shuffle"
            anchors.verticalCenter: parent.verticalCenter
            icon: Icon.Shuffle
            on: column.model.shuffle
            onClicked: column.model.toggle_shuffle()
        }
        TransportButton {
            objectName: "np-prev"
            anchors.verticalCenter: parent.verticalCenter
            icon: Icon.Previous
            onClicked: column.model.previous_track()
        }
        Rectangle {
            objectName: "np-play"
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            color: Theme.text
            opacity: play_area.containsMouse ? 0.86 : 1
            IconImage {
                anchors.centerIn: parent
                icon: column.model.playing ? Icon.Pause : Icon.Play
                size: 15
                color: Theme.background
            }
            MouseArea {
                id: play_area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: column.model.toggle_play_pause()
            }
            activeFocusOnTab: true
            Keys.onReturnPressed: column.model.toggle_play_pause()
            Keys.onEnterPressed: column.model.toggle_play_pause()
            FocusFrame {}
            Accessible.role: Accessible.Button
            Accessible.name: column.model.playing ? "Pause" : "Play"
        }
        TransportButton {
            objectName: "np-next"
            anchors.verticalCenter: parent.verticalCenter
            icon: Icon.Next
            onClicked: column.model.next_track()
        }
        TransportToggle {
            objectName: "np-repeat"
            anchors.verticalCenter: parent.verticalCenter
            icon: column.model.repeat === 2 ? Icon.RepeatOne : Icon.Repeat
            on: column.model.repeat !== 0
            onClicked: column.model.cycle_repeat()
        }
    }

    Item {
        x: Math.round((parent.width - width) / 2)
        width: Math.floor(Math.min(parent.width, 580))
        height: time_row.height

        Row {
            id: time_row
            width: parent.width
            spacing: Math.round(Theme.rem(0.5))

            Kit.Label {
                id: elapsed
                objectName: "np-elapsed"
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                horizontalAlignment: Text.AlignRight
                mono: true
                size: 11
                color: seek.dragging ? Theme.accent : Theme.muted
                Accessible.name: column.model.elapsed_text
            }
            SeekLine {
                id: seek
                objectName: "np-seek"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 40 - 44 - 2 * parent.spacing
                height: 28
                model: column.model
            }
            Kit.Label {
                id: total
                objectName: "np-dur-toggle"
                anchors.verticalCenter: parent.verticalCenter
                width: 44
                mono: true
                size: 11
                color: total_area.containsMouse ? Theme.text : Theme.muted
                Accessible.name: column.model.total_text
                ClickArea {
                    id: total_area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: column.model.toggle_remaining()
                }
            }
        }

        // The times and the seek line are all that moves while a track plays: where OpenGL runs
        // on the processor they draw in a pane of their own, so that a step draws only them.
        LivePane {
            anchors.fill: parent
            color: column.ground
            canvas: seek.canvas
            LiveText { target: elapsed; text: column.model.elapsed_text }
            LiveText { target: total; text: column.model.total_text }
        }
    }
}
