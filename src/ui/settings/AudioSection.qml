import QtQuick
import QtQuick.Layouts
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// 01 AUDIO & PLAYBACK: the output device, loudness, the equaliser, prefetch, the queue's end, the
// seek step and where an audition starts.
Column {
    id: section
    required property VantorView view
    required property SettingsModel model
    readonly property Preferences preferences: view.preferences

    SettingsSectionHeader { number: "01"; title: "AUDIO & PLAYBACK"; width: parent.width }

    Item {
        width: parent.width
        implicitHeight: device_lines.implicitHeight + 2 * Theme.rem(0.75) + 1

        Column {
            id: device_lines
            y: Theme.rem(0.75)
            width: parent.width
            spacing: Theme.rem(0.5)

            RowLayout {
                width: parent.width
                spacing: Theme.rem(1.5)
                Column {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    spacing: Theme.rem(0.125)
                    Kit.Label { width: parent.width; size: 13; font.weight: Font.DemiBold; text: "Output Device" }
                    Kit.Label {
                        width: parent.width
                        mono: true
                        size: 10.5
                        color: Theme.muted
                        text: section.model.output_description
                    }
                }
                BorderedButton {
                    objectName: "dev-refresh"
                    label: "Refresh"
                    onClicked: section.view.settings_tasks.refresh_devices()
                }
            }

            WrapRow {
                width: parent.width
                ChoiceChip {
                    objectName: "dev-system-default"
                    label: "System Default"
                    current: section.model.output_default
                    onClicked: section.preferences.set_output_device("")
                }
                Repeater {
                    model: section.model.devices
                    ChoiceChip {
                        id: device
                        required property string modelData
                        required property int index
                        objectName: "dev-out-" + device.index
                        label: device.modelData
                        current: !section.model.output_default && section.model.output_device === device.modelData
                        onClicked: section.preferences.set_output_device(device.modelData)
                    }
                }
            }
        }

        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.border
        }
    }

    SettingsRow {
        width: parent.width
        label: "ReplayGain Normalization"
        description: "Loudness leveling with peak headroom limiting (-0.2 dBFS)"
        OptionRow {
            prefix: "set-rg"
            choices: [[0, "Off"], [1, "Album"], [2, "Track"]]
            current: section.model.replay_gain
            onChosen: value => section.preferences.set_replay_gain_mode(value)
        }
    }

    SettingsRow {
        width: parent.width
        label: "ReplayGain Pre-amp"
        description: "Gain offset applied to tracks with ReplayGain tags (-6 to +6 dB)"
        GainStepper {
            prefix: "rg-preamp"
            value: section.model.rg_preamp
            value_text: section.model.rg_preamp_text
            low: -6
            high: 6
            onStepped: steps => section.preferences.step_rg_preamp(steps)
        }
    }

    SettingsRow {
        width: parent.width
        label: "Untagged Track Attenuation"
        description: "Fallback gain applied to untagged tracks when ReplayGain is enabled"
        GainStepper {
            prefix: "rg-fb"
            value: section.model.rg_fallback
            value_text: section.model.rg_fallback_text
            low: -12
            high: 0
            onStepped: steps => section.preferences.step_rg_fallback(steps)
        }
    }

    SettingsRow {
        width: parent.width
        label: "Equalizer"
        description: "10-band graphic equalizer with preamp and presets"
        OptionButton {
            objectName: "set-eq"
            label: section.model.eq_label
            selected: section.model.eq_enabled
            onClicked: section.view.navigator.open_equalizer()
        }
    }

    SettingsRow {
        width: parent.width
        label: "Gapless Prefetch"
        description: "Pre-stream and splice the next queued track seamlessly"
        SettingsToggle {
            objectName: "set-prefetch"
            value: section.model.prefetch
            onToggled: section.preferences.toggle_prefetch()
        }
    }

    SettingsRow {
        width: parent.width
        label: "When Queue Ends"
        description: "Stop, or keep playing tracks similar to the last one"
        OptionRow {
            prefix: "set-queue-end"
            choices: [[0, "Stop"], [1, "Play Similar"]]
            current: section.model.queue_end
            onChosen: value => section.preferences.set_queue_end(value)
        }
    }

    SettingsRow {
        width: parent.width
        label: "Arrow Seek Step"
        description: section.model.seek_description
        OptionRow {
            prefix: "set-seek"
            name_by_position: true
            choices: [[5, "5s"], [10, "10s"], [15, "15s"], [30, "30s"]]
            current: section.model.seek_step
            onChosen: value => section.preferences.set_seek_step(value)
        }
    }

    SettingsRow {
        width: parent.width
        label: "Preview Start Position"
        description: section.model.preview_description
        OptionRow {
            prefix: "set-prev"
            name_by_position: true
            choices: [[20, "20%"], [35, "35%"], [50, "50%"]]
            current: section.model.preview_start
            onChosen: value => section.preferences.set_preview_start(value)
        }
    }
}
