import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// What is heard and how: the source's format and gain, and the sleep timer, the equaliser, the
// ReplayGain mode and the speed at hand. A press inside it stays inside it.
Rectangle {
    id: panel
    required property NowPlayingModel model
    signal open_equalizer

    width: 300
    height: content.implicitHeight + 2 * padding
    readonly property real padding: Theme.rem(0.875)
    color: Theme.raised
    border.width: 1
    border.color: Theme.border

    // Open, the panel holds the keys, Tab going round its own controls; closed, it gives them back.
    readonly property bool keeps_tab: true
    KeyLoan {
        id: loan
        holder: panel
    }
    Component.onCompleted: loan.take()
    Component.onDestruction: loan.give_back()

    Rectangle {
        z: -1
        x: 4
        y: 4
        width: parent.width
        height: parent.height
        color: Theme.shadow
    }

    // The panel keeps its presses from the bar and the backdrop beneath it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Column {
        id: content
        x: panel.padding
        y: panel.padding
        width: panel.width - 2 * panel.padding
        spacing: Theme.rem(0.625)

        Item {
            width: parent.width
            height: 20 + Theme.rem(0.375) + 1
            Kit.Label {
                anchors { left: parent.left; top: parent.top; topMargin: 1 }
                height: 20
                text: "Audio"
                size: Theme.rem(0.75)
                font.weight: Font.DemiBold
            }
            TransportButton {
                objectName: "signal-close"
                anchors { right: parent.right; top: parent.top }
                size: 20
                icon: Icon.Close
                icon_size: 11.5
                icon_color: Theme.muted
                onClicked: panel.model.close_signal_panel()
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: Theme.border
            }
        }

        SignalRow {
            objectName: "sig-format"
            width: parent.width
            key: "FORMAT"
            value: panel.model.format_line
        }
        SignalRow {
            objectName: "sig-gain"
            width: parent.width
            key: "GAIN"
            value: panel.model.gain_text
            emphasised: panel.model.gain_known
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.border
        }

        Item {
            width: parent.width
            height: 22
            SectionLabel { anchors.verticalCenter: parent.verticalCenter; text: "SLEEP" }
            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: Theme.rem(0.125)
                Repeater {
                    model: ["Off", "15m", "30m", "60m", "End"]
                    OptionButton {
                        required property int index
                        required property string modelData
                        objectName: "sig-slp-" + index
                        implicitHeight: 22
                        label: modelData
                        selected: panel.model.sleep_choice === index
                        onClicked: panel.model.choose_sleep(index)
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: 22
            SectionLabel { anchors.verticalCenter: parent.verticalCenter; text: "EQUALIZER" }
            OptionButton {
                objectName: "sig-eq"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                implicitHeight: 22
                label: panel.model.eq_button_text
                selected: panel.model.eq_active
                // Opening the equaliser closes this panel; the signal goes out while it still stands.
                onClicked: panel.open_equalizer()
            }
        }

        Item {
            width: parent.width
            height: 22
            SectionLabel { anchors.verticalCenter: parent.verticalCenter; text: "REPLAYGAIN" }
            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: Theme.rem(0.125)
                Repeater {
                    model: ["Off", "Album", "Track"]
                    OptionButton {
                        required property int index
                        required property string modelData
                        objectName: "sig-rg-" + index
                        implicitHeight: 22
                        label: modelData
                        selected: panel.model.replay_gain_mode === index
                        onClicked: panel.model.choose_replay_gain(index)
                    }
                }
            }
        }

        Column {
            width: parent.width
            spacing: Theme.rem(0.25)

            Item {
                width: parent.width
                height: readout.height
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.rem(0.375)
                    Kit.Label { mono: true; size: 10; text: "SPEED"; color: Theme.muted }
                    Kit.Label { visible: panel.model.bpm_text.length > 0; mono: true; size: 10; text: "\u00b7"; color: Theme.muted }
                    Kit.Label {
                        objectName: "sig-bpm"
                        visible: panel.model.bpm_text.length > 0
                        mono: true
                        size: 10
                        text: panel.model.bpm_text
                    }
                }
                Rectangle {
                    id: readout
                    objectName: "sig-pitch-fader-1"
                    anchors.right: parent.right
                    width: readout_text.implicitWidth + 2 * Theme.rem(0.375)
                    height: readout_text.implicitHeight + 2 * Theme.rem(0.125)
                    color: readout_area.containsMouse ? Theme.hover : "transparent"
                    Kit.Label {
                        id: readout_text
                        anchors.centerIn: parent
                        mono: true
                        size: 10
                        text: panel.model.speed_readout
                        font.weight: panel.model.speed_normal ? Font.Normal : Font.DemiBold
                        color: readout_area.containsMouse ? Theme.text
                               : panel.model.speed_normal ? Theme.muted : Theme.accent
                    }
                    ClickArea {
                        id: readout_area
                        anchors.fill: parent
                        onClicked: panel.model.reset_speed_from_panel()
                    }
                }
            }

            // The speed fader: its mark at normal speed and its thumb both sit on the centre of the track.
            // The arrows step it as the speed keys do.
            Item {
                id: fader
                objectName: "sig-pitch-fader"
                width: parent.width
                height: 16

                property bool takes_side_arrows: true
                activeFocusOnTab: true
                Keys.onPressed: event => {
                    const steps = { [Qt.Key_Left]: -1, [Qt.Key_Down]: -1, [Qt.Key_Right]: 1, [Qt.Key_Up]: 1 }
                    event.accepted = event.modifiers === Qt.NoModifier && event.key in steps
                    if (event.accepted) panel.model.step_speed(steps[event.key])
                }
                FocusFrame {}
                Accessible.role: Accessible.Slider
                Accessible.name: "Speed"

                Rectangle {
                    objectName: "sig-pitch-track"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 2
                    color: Theme.hover
                }
                Rectangle {
                    objectName: "sig-pitch-mark"
                    x: parent.width / 2 - width / 2
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1.5
                    height: 9
                    color: Theme.alpha(Theme.muted, 0.55)
                }
                Rectangle {
                    objectName: "sig-pitch-thumb"
                    x: panel.model.speed_fraction * parent.width - 3
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 12
                    color: panel.model.speed_normal ? Theme.text : Theme.accent
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    preventStealing: true
                    onPressed: mouse => { if (width > 0) panel.model.begin_speed(mouse.x / width) }
                    onPositionChanged: mouse => { if (pressed && width > 0) panel.model.drag_speed(mouse.x / width) }
                    onReleased: panel.model.end_drag()
                    onCanceled: panel.model.end_drag()
                }
            }
        }
    }
}
