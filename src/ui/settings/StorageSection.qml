import QtQuick
import QtQuick.Layouts
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// 05 STORAGE & CACHE: the audio kept offline, and the three cache folders with their sizes.
Column {
    id: section
    required property VantorView view
    required property SettingsModel model
    readonly property SettingsTasks tasks: view.settings_tasks

    SettingsSectionHeader { number: "05"; title: "STORAGE & CACHE"; width: parent.width }

    // The audio kept offline, and the download under way below it.
    Item {
        width: parent.width
        implicitHeight: offline_block.implicitHeight + 2 * Theme.rem(0.75) + 1

        OfflineProgressModel {
            id: offline_progress
            offline: section.view.offline
        }

        Column {
            id: offline_block
            y: Theme.rem(0.75)
            width: parent.width
            spacing: Theme.rem(0.5)

            RowLayout {
                width: parent.width
                spacing: Theme.rem(1)
                Column {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    spacing: Theme.rem(0.125)
                    Kit.Label { width: parent.width; size: 13; font.weight: Font.DemiBold; text: "Offline Audio" }
                    Kit.Label {
                        objectName: "set-offline-summary"
                        width: parent.width
                        mono: true
                        size: 10.5
                        color: Theme.muted
                        text: section.model.offline_summary
                    }
                }
                Row {
                    spacing: Theme.rem(0.75)
                    Kit.Label {
                        anchors.verticalCenter: parent.verticalCenter
                        mono: true
                        size: 11
                        color: Theme.muted
                        text: section.model.offline_size
                    }
                    BorderedButton {
                        objectName: "set-clear-offline"
                        anchors.verticalCenter: parent.verticalCenter
                        label: section.model.offline_clearing ? "Removing…" : "Remove all offline audio"
                        enabled: section.model.offline_stored && !section.model.offline_clearing
                        opacity: enabled ? 1 : 0.45
                        onClicked: if (enabled) section.view.offline.ask_remove_all()
                    }
                }
            }

            Rectangle {
                id: progress_box
                objectName: "set-offline-progress"
                visible: offline_progress.shown
                width: parent.width
                height: Math.max(progress_text.implicitHeight, cancel.height) + 2 * Theme.rem(0.375)
                color: "transparent"
                border.width: 1
                border.color: Theme.border

                IconImage {
                    id: progress_icon
                    x: Theme.rem(0.625)
                    anchors.verticalCenter: parent.verticalCenter
                    icon: Icon.Download
                    size: 12
                    color: Theme.accent
                }
                Kit.Label {
                    id: progress_text
                    objectName: "set-offline-progress-line"
                    anchors {
                        left: progress_icon.right
                        right: cancel.left
                        leftMargin: Theme.rem(0.5)
                        rightMargin: Theme.rem(0.75)
                        verticalCenter: parent.verticalCenter
                    }
                    mono: true
                    size: 10.5
                    text: offline_progress.detail
                }
                BorderedButton {
                    id: cancel
                    objectName: "set-offline-cancel"
                    anchors { right: parent.right; rightMargin: Theme.rem(0.625); verticalCenter: parent.verticalCenter }
                    row_height: 22
                    label: "Cancel"
                    onClicked: section.view.offline.cancel_offline_sync()
                }
            }
        }

        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.border
        }
    }

    CacheRow {
        width: parent.width
        button_name: "set-clear-art"
        label: "Cover Art Cache"
        detail: "~/Library/Caches/vantor/art"
        stats: section.model.art_stats
        button_label: section.tasks.art_clear_busy ? "Clearing…" : "Clear"
        onClear_clicked: section.tasks.clear_art_cache()
    }
    CacheRow {
        width: parent.width
        button_name: "set-clear-wf"
        label: "Waveform Peaks"
        detail: "~/Library/Caches/vantor/peaks"
        stats: section.model.wave_stats
        button_label: section.tasks.wave_clear_busy ? "Clearing…" : "Clear"
        onClear_clicked: section.tasks.clear_waveforms()
    }
    CacheRow {
        width: parent.width
        button_name: "set-clear-stream"
        label: "Temporary Streams"
        detail: "Cached audio download buffers"
        stats: section.model.stream_stats
        button_label: section.tasks.stream_clear_busy ? "Cleaning…" : "Clean"
        onClear_clicked: section.tasks.clear_streams()
    }
}
