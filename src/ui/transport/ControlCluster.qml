import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The right of the bar: the sleep and speed pills, the signal button, mute with the level, the
// volume fader and the queue toggle, packed to the right end.
Item {
    id: cluster
    required property NowPlayingModel model
    property bool wide: true
    property bool queue_open: false
    signal toggle_queue
    readonly property Item signal_button: signal_button

    Row {
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        spacing: Theme.rem(0.375)

        BarPill {
            objectName: "np-sleep-pill"
            visible: cluster.model.sleep_label.length > 0
            anchors.verticalCenter: parent.verticalCenter
            icon: Icon.Timer
            label: cluster.model.sleep_label
            onClicked: cluster.model.stop_sleep_timer()
        }
        BarPill {
            objectName: "np-pitch-pill"
            visible: cluster.model.speed_pill_text.length > 0
            anchors.verticalCenter: parent.verticalCenter
            label: cluster.model.speed_pill_text
            onClicked: cluster.model.reset_speed_pill()
        }

        Item {
            id: signal_button
            objectName: "np-signal"
            visible: cluster.wide && cluster.model.quality_text.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: signal_row.implicitWidth + 2 * Theme.rem(0.375)
            height: 24

            Row {
                id: signal_row
                anchors.centerIn: parent
                Kit.Label {
                    anchors.verticalCenter: parent.verticalCenter
                    mono: true
                    size: 10
                    text: cluster.model.quality_text
                    color: cluster.model.signal_open || signal_area.containsMouse ? Theme.text : Theme.second_accent
                }
                Kit.Label {
                    visible: cluster.model.eq_active
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: Theme.rem(0.375)
                    mono: true
                    size: 9
                    font.weight: Font.Bold
                    text: "EQ"
                    color: cluster.model.signal_open || signal_area.containsMouse ? Theme.text : Theme.second_accent
                }
            }
            Rectangle {
                visible: cluster.model.signal_open
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: Theme.accent
            }
            // Takes the press itself, so that the bar's own press, which closes the panel, never sees it.
            MouseArea {
                id: signal_area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: cluster.model.toggle_signal_panel()
            }
            activeFocusOnTab: true
            Keys.onReturnPressed: cluster.model.toggle_signal_panel()
            Keys.onEnterPressed: cluster.model.toggle_signal_panel()
            FocusFrame {}
        }

        Rectangle {
            id: mute
            objectName: "np-mute"
            anchors.verticalCenter: parent.verticalCenter
            width: mute_row.implicitWidth + 2 * Theme.rem(0.375)
            height: 26
            color: mute_area.containsMouse ? Theme.hover : "transparent"
            readonly property color tint: cluster.model.volume_level === 0 ? Theme.accent : Theme.muted

            Row {
                id: mute_row
                anchors.centerIn: parent
                spacing: Theme.rem(0.25)
                IconImage {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: [Icon.VolumeMuted, Icon.VolumeLow, Icon.VolumeHigh][cluster.model.volume_level]
                    size: 13.5
                    color: mute.tint
                }
                Kit.Label {
                    objectName: "np-volume-text"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    horizontalAlignment: Text.AlignRight
                    mono: true
                    size: 10.5
                    text: cluster.model.volume_text
                    color: mute.tint
                }
            }
            MouseArea {
                id: mute_area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: cluster.model.toggle_mute()
            }
            activeFocusOnTab: true
            Keys.onReturnPressed: cluster.model.toggle_mute()
            Keys.onEnterPressed: cluster.model.toggle_mute()
            FocusFrame {}
        }

        VolumeFader {
            objectName: "np-vol"
            visible: cluster.wide
            anchors.verticalCenter: parent.verticalCenter
            width: 58
            model: cluster.model
        }

        Rectangle {
            id: queue_toggle
            objectName: "np-queue-toggle"
            anchors.verticalCenter: parent.verticalCenter
            width: queue_row.implicitWidth + 2 * Theme.rem(0.375)
            height: 26
            color: "transparent"
            readonly property color tint: queue_area.containsMouse ? Theme.text
                                          : cluster.queue_open ? Theme.accent : Theme.muted

            Row {
                id: queue_row
                anchors.centerIn: parent
                spacing: Theme.rem(0.375)
                IconImage {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: Icon.QueueMusic
                    size: 13
                    color: queue_toggle.tint
                }
                Kit.Label {
                    objectName: "np-queue-length"
                    anchors.verticalCenter: parent.verticalCenter
                    mono: true
                    size: 11
                    font.weight: Font.Medium
                    text: cluster.model.queue_length
                    color: queue_toggle.tint
                }
            }
            ClickArea {
                id: queue_area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: cluster.toggle_queue()
            }
        }
    }
}
