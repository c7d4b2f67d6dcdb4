import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The dialog that names the server, the user and the password. Enter in any field connects; the
// password is never kept in the form after the dialog closes.
Item {
    id: dialog
    required property VantorView view
    readonly property Navigator navigator: view.navigator

    anchors.fill: parent

    function submit() {
        const form = dialog.navigator
        form.submit_server_setup(form.server_url_text, form.server_user_text, form.server_password_text)
    }

    // Made as it opens, with the keys in its first field, and unmade as it closes.
    Loader {
        anchors.fill: parent
        active: dialog.navigator.server_setup_open
        sourceComponent: form
    }

    Component {
        id: form
        Modal {
            objectName: "server-modal-backdrop"
            card_name: "server-modal-card"
            card_color: Theme.card
            card_width: 460
            card_top: 96
            card_max_share: 0.92
            onDismissed: dialog.navigator.close_server_setup()
            Component.onCompleted: url.forceActiveFocus()

            Connections {
                target: dialog.navigator
                function onServer_password_cleared() { password.revealed = false }
            }

            Item {
                width: parent.width
                height: heading.height

                Column {
                    id: heading
                    spacing: Theme.rem(0.125)
                    SectionLabel {
                        text: "NAVIDROME"
                        color: Theme.second_accent
                    }
                    Kit.Label {
                        text: "Connect Server"
                        size: 22
                        font.family: Theme.display_family
                        font.weight: Font.Bold
                    }
                }

                Rectangle {
                    objectName: "srv-close"
                    anchors { right: parent.right; top: parent.top }
                    width: 24
                    height: 24
                    color: close_area.containsMouse ? Theme.surface : "transparent"
                    IconImage {
                        anchors.centerIn: parent
                        icon: Icon.Close
                        size: 13
                        color: Theme.muted
                    }
                    ClickArea {
                        id: close_area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: dialog.navigator.close_server_setup()
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: "Close"
                }
            }

            LabelledInput {
                caption: "SERVER URL"
                width: parent.width
                InputField {
                    id: url
                    // The one form of the dialog and the settings page.
                    text: dialog.navigator.server_url_text
                    onTextChanged: dialog.navigator.server_url_text = text
                    objectName: "server-url-input"
                    width: parent.width
                    height: 34
                    fill: Theme.surface
                    placeholder: "https://music.example.com"
                    onAccepted: dialog.submit()
                }
            }

            LabelledInput {
                caption: "USERNAME"
                width: parent.width
                InputField {
                    id: user
                    text: dialog.navigator.server_user_text
                    onTextChanged: dialog.navigator.server_user_text = text
                    objectName: "server-user-input"
                    width: parent.width
                    height: 34
                    fill: Theme.surface
                    placeholder: "Navidrome username"
                    onAccepted: dialog.submit()
                }
            }

            LabelledInput {
                caption: "PASSWORD"
                width: parent.width
                InputField {
                    id: password
                    text: dialog.navigator.server_password_text
                    onTextChanged: dialog.navigator.server_password_text = text
                    objectName: "server-password-input"
                    width: parent.width
                    height: 34
                    fill: Theme.surface
                    clearable: false
                    password: true
                    placeholder: dialog.navigator.server_password_placeholder
                    onAccepted: dialog.submit()
                }
            }

            Kit.Label {
                width: parent.width
                size: 12.5
                color: Theme.muted
                text: Qt.platform.os === "osx" ? "Password is stored in your macOS Keychain."
                                               : "Password is stored in your system keyring."
            }

            Kit.Label {
                objectName: "srv-error"
                visible: text.length > 0
                width: parent.width
                mono: true
                size: Theme.rem(0.75)
                wrapMode: Text.Wrap
                maximumLineCount: 4
                color: Theme.accent
                text: dialog.navigator.server_error
            }

            Row {
                anchors.right: parent.right
                spacing: Theme.rem(0.5)

                TextButton {
                    objectName: "srv-cancel"
                    label: "Cancel"
                    row_height: 30
                    onClicked: dialog.navigator.close_server_setup()
                }

                ConnectButton {
                    objectName: "srv-connect"
                    height: 30
                    busy: dialog.navigator.server_connecting
                    label: busy ? "CONNECTING…" : "CONNECT & SYNC"
                    onClicked: dialog.submit()
                    Accessible.name: "Connect and sync"
                }
            }
        }
    }
}
