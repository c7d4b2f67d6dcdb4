import QtQuick
import QtQuick.Layouts
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// 04 SERVER & SYNC: the connection and the library's counts, the three connection fields, and
// saving, testing, resyncing and rescanning.
Column {
    id: section
    required property VantorView view
    required property SettingsModel model
    readonly property Navigator navigator: view.navigator
    readonly property SettingsTasks tasks: view.settings_tasks

    SettingsSectionHeader { number: "04"; title: "SERVER & SYNC"; width: parent.width }

    function submit() {
        const form = section.navigator
        form.submit_server_setup(form.server_url_text, form.server_user_text, form.server_password_text)
    }

    Connections {
        target: section.navigator
        function onServer_password_cleared() { password.revealed = false }
    }

    // The three fields share the line equally, none narrower than 200 px.
    component FieldBox: LabelledInput {
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.minimumWidth: 200
    }

    component ActionButton: BorderedButton {
        property bool busy: false
        row_height: 28
    }

    Item {
        width: parent.width
        implicitHeight: block.implicitHeight + 2 * Theme.rem(0.875) + 1

        Column {
            id: block
            y: Theme.rem(0.875)
            width: parent.width
            spacing: Theme.rem(0.75)

            // The status and the test's answer share the line while both fit whole; a longer
            // answer, such as a failure, goes under the status instead of cutting it.
            GridLayout {
                id: status_line
                readonly property real gap: Theme.rem(0.75)
                readonly property real status_width: 13 + Theme.rem(0.5) + status.implicitWidth
                readonly property bool stacked: test_status.visible
                    && status_width + gap + test_status.implicitWidth > width
                width: parent.width
                columns: stacked ? 1 : 2
                columnSpacing: gap
                rowSpacing: Theme.rem(0.375)
                Row {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    spacing: Theme.rem(0.5)
                    IconImage {
                        // Centred on the first line of the status.
                        y: Math.round(status.height / Math.max(1, status.lineCount) / 2 - 6.5)
                        icon: Icon.Server
                        size: 13
                        color: section.model.signed_in ? Theme.accent : Theme.muted
                    }
                    Kit.Label {
                        id: status
                        objectName: "set-srv-status"
                        width: parent.width - 13 - parent.spacing
                        mono: true
                        size: 11
                        // A long address wraps rather than hiding the counts.
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        maximumLineCount: 3
                        color: section.model.signed_in ? Theme.text : Theme.muted
                        text: section.model.server_status
                    }
                }
                Kit.Label {
                    id: test_status
                    objectName: "set-srv-test-status"
                    visible: text.length > 0
                    Layout.fillWidth: status_line.stacked
                    Layout.leftMargin: status_line.stacked ? 13 + Theme.rem(0.5) : 0
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    mono: true
                    size: 10.5
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    color: Theme.accent
                    text: section.tasks.conn_test_status
                }
            }

            RowLayout {
                width: parent.width
                spacing: Theme.rem(0.75)
                FieldBox {
                    caption: "SERVER URL"
                    InputField {
                        id: url
                        // The one form of the dialog and the settings page.
                        text: section.navigator.server_url_text
                        onTextChanged: section.navigator.server_url_text = text
                        objectName: "set-srv-url"
                        width: parent.width
                        height: 32
                        placeholder: "https://music.example.com"
                        fill: Theme.surface
                        onAccepted: section.submit()
                    }
                }
                FieldBox {
                    caption: "USERNAME"
                    InputField {
                        id: user
                        text: section.navigator.server_user_text
                        onTextChanged: section.navigator.server_user_text = text
                        objectName: "set-srv-user"
                        width: parent.width
                        height: 32
                        placeholder: "Navidrome username"
                        fill: Theme.surface
                        onAccepted: section.submit()
                    }
                }
                FieldBox {
                    caption: section.model.password_caption
                    InputField {
                        id: password
                        text: section.navigator.server_password_text
                        onTextChanged: section.navigator.server_password_text = text
                        objectName: "set-srv-password"
                        width: parent.width
                        height: 32
                        password: true
                        placeholder: section.navigator.server_password_placeholder
                        fill: Theme.surface
                        onAccepted: section.submit()
                    }
                }
            }

            Kit.Label {
                objectName: "set-srv-error"
                visible: text.length > 0
                width: parent.width
                mono: true
                size: 11
                wrapMode: Text.Wrap
                maximumLineCount: 3
                color: Theme.accent
                // Kept beside the fields until the next attempt.
                text: section.navigator.server_error
            }

            Row {
                spacing: Theme.rem(0.5)

                ConnectButton {
                    objectName: "set-srv-save"
                    height: 28
                    side_padding: Theme.rem(0.875)
                    icon_size: 12
                    font_size: 10.5
                    hover_opacity: 0.86
                    busy: section.navigator.server_connecting
                    label: busy ? "CONNECTING…" : "SAVE & CONNECT"
                    onClicked: section.submit()
                    Accessible.name: "Save and connect"
                }
                ActionButton {
                    objectName: "set-srv-ping"
                    busy: section.tasks.ping_busy
                    label: busy ? "Testing…" : "Test Connection"
                    onClicked: section.tasks.test_connection(section.navigator.server_url_text,
                                                             section.navigator.server_user_text,
                                                             section.navigator.server_password_text)
                }
                ActionButton {
                    objectName: "set-srv-resync"
                    label: "Resync Library"
                    onClicked: section.tasks.resync_library()
                }
                ActionButton {
                    objectName: "set-srv-scan"
                    busy: section.tasks.scan_busy
                    label: busy ? "Scanning…" : "Trigger Server Scan"
                    onClicked: section.tasks.start_scan()
                }
            }
        }

        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.border
        }
    }
}
