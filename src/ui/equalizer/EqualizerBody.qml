import QtQuick
import QtQuick.Layouts
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// What the equaliser shows under its heading: the switch and its status, Reset Flat, the presets,
// the pre-amplification and the ten bands, and a line on how to use them.
Column {
    id: body
    required property VantorView view
    readonly property Preferences preferences: view.preferences

    spacing: Theme.rem(0.625)

    EqModel {
        id: eq
        view: body.view
    }

    readonly property color active_colour: eq.enabled ? Theme.accent : Theme.alpha(Theme.muted, 0.45)
    readonly property color value_colour: eq.enabled ? Theme.text : Theme.muted

    Item {
        width: parent.width
        height: Math.max(left_group.height, flat.height)

        Row {
            id: left_group
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.rem(0.625)
            SettingsToggle {
                objectName: "eq-modal-bypass"
                anchors.verticalCenter: parent.verticalCenter
                value: eq.enabled
                off_text: "BYPASS"
                on_text: "ON"
                onToggled: body.preferences.toggle_eq()
            }
            Kit.Label {
                objectName: "eq-modal-status"
                anchors.verticalCenter: parent.verticalCenter
                mono: true
                size: 10.5
                color: eq.enabled ? Theme.text : Theme.muted
                text: eq.status
            }
        }

        BorderedButton {
            id: flat
            objectName: "eq-modal-flat"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            row_height: 24
            label: "Reset Flat"
            onClicked: body.preferences.reset_eq_flat()
        }
    }

    WrapRow {
        width: parent.width
        gap: Theme.rem(0.25)
        Repeater {
            model: eq.preset_names
            ChoiceChip {
                required property string modelData
                required property int index
                objectName: "eq-modal-preset-" + index
                label: modelData
                current: eq.active_preset === index
                font_size: 10
                implicitHeight: 24
                implicitWidth: implicit_label_width + 2 * Theme.rem(0.5)
                onClicked: body.preferences.apply_eq_preset(index)
            }
        }
    }

    Rectangle {
        width: parent.width
        height: panel.implicitHeight + 2 * Theme.rem(0.75)
        color: Theme.surface
        border.width: 1
        border.color: Theme.border

        RowLayout {
            id: panel
            x: Theme.rem(0.625)
            y: Theme.rem(0.75)
            width: parent.width - 2 * Theme.rem(0.625)
            spacing: Theme.rem(0.25)

            Column {
                Layout.preferredWidth: 26
                Layout.fillHeight: true
                Item {
                    width: parent.width
                    height: parent.height
                    Repeater {
                        model: [["+12", 0], ["0", 66], ["-12", 132]]
                        Kit.Label {
                            required property var modelData
                            anchors.right: parent.right
                            anchors.rightMargin: Theme.rem(0.25)
                            // Beside the value line above the track: its top is one line down.
                            y: scale_origin.y + modelData[1] - height / 2
                            mono: true
                            size: 9
                            color: Theme.alpha(Theme.muted, 0.7)
                            text: modelData[0]
                        }
                    }
                    Item {
                        id: scale_origin
                        y: 18
                    }
                }
            }

            EqSlider {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.minimumWidth: 34
                model: eq
                slider_index: -1
                track_name: "eq-modal-preamp"
                label: "PRE"
                gain: eq.gains.length > 0 ? eq.gains[0] : 0
                active_colour: body.active_colour
                value_colour: body.value_colour
            }

            Rectangle {
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                Layout.topMargin: Theme.rem(0.5)
                Layout.bottomMargin: Theme.rem(0.5)
                Layout.leftMargin: Theme.rem(0.25)
                Layout.rightMargin: Theme.rem(0.25)
                color: Theme.border
            }

            Repeater {
                model: eq.band_labels
                EqSlider {
                    required property string modelData
                    required property int index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 34
                    model: eq
                    slider_index: index
                    track_name: "eq-modal-band-" + index
                    label: modelData
                    gain: eq.gains.length > index + 1 ? eq.gains[index + 1] : 0
                    active_colour: body.active_colour
                    value_colour: body.value_colour
                }
            }
        }
    }

    Kit.Label {
        width: parent.width
        mono: true
        size: 9.5
        color: Theme.muted
        wrapMode: Text.Wrap
        maximumLineCount: 2
        text: "Drag any band to shape live audio · Double-click a slider to zero it · Bit-exact when bypassed or flat"
    }
}
