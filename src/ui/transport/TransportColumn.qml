import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The centre of the bar: shuffle, previous, play, next and repeat above the elapsed time, the
// seek line and the total or remaining time.
Column {
    id: column
    required property NowPlayingModel model
    spacing: Theme.rem(0.625)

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

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 580)
        spacing: Theme.rem(0.5)

        Kit.Label {
            objectName: "np-elapsed"
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            horizontalAlignment: Text.AlignRight
            mono: true
            size: 11
            text: column.model.elapsed_text
            color: seek.dragging ? Theme.accent : Theme.muted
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
            objectName: "np-dur-toggle"
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            mono: true
            size: 11
            text: column.model.total_text
            color: total_area.containsMouse ? Theme.text : Theme.muted
            MouseArea {
                id: total_area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: column.model.toggle_remaining()
            }
        }
    }
}
