import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The keyboard reference: the main keys in two columns, which stack when the card is narrow. It is
// made as it opens and unmade as it closes.
Item {
    id: reference
    required property Navigator navigator
    required property ShellState shell

    anchors.fill: parent

    Loader {
        anchors.fill: parent
        active: reference.navigator.shortcuts_open
        sourceComponent: card
    }

    Component {
        id: card
        Modal {
            id: sheet
            objectName: "shortcuts-backdrop"
            // Every key of the table has a row, the main ones first.
            readonly property var navigation_rows: reference.shell.key_reference(0)
            readonly property var playback_rows: reference.shell.key_reference(1)
            card_name: "shortcuts-modal"
            // The key words off the Mac ("Ctrl+Shift+M") are longer than its symbols.
            card_width: Qt.platform.os === "osx" ? 580 : 660
            card_top: 78
            card_max_share: 0.92
            onDismissed: reference.navigator.close_shortcuts()
            default_action: () => reference.navigator.close_shortcuts()

            Item {
                width: parent.width
                height: heading.height

                Column {
                    id: heading
                    spacing: Theme.rem(0.125)
                    SectionLabel { text: "KEYBOARD REFERENCE" }
                    Kit.Label {
                        text: "Shortcuts & Controls"
                        size: 19
                        font.family: Theme.display_family
                        font.weight: Font.Bold
                    }
                }

                Rectangle {
                    objectName: "shortcuts-close"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    width: 26
                    height: 26
                    color: close_area.containsMouse ? Theme.list_hover : "transparent"
                    IconImage {
                        anchors.centerIn: parent
                        icon: Icon.Close
                        size: 14
                        color: Theme.muted
                    }
                    MouseArea {
                        id: close_area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: reference.navigator.close_shortcuts()
                    }
                    activeFocusOnTab: true
                    Keys.onReturnPressed: reference.navigator.close_shortcuts()
                    Keys.onEnterPressed: reference.navigator.close_shortcuts()
                    FocusFrame {}
                    Accessible.role: Accessible.Button
                    Accessible.name: "Close"
                }
            }

            Flow {
                id: columns
                width: parent.width
                spacing: Theme.rem(1.5)
                readonly property real column_width: width >= 2 * 230 + spacing ? (width - spacing) / 2 : width

                ShortcutSection {
                    objectName: "shortcuts-navigation"
                    width: columns.column_width
                    title: "NAVIGATION"
                    rows: sheet.navigation_rows
                    shell: reference.shell
                }
                ShortcutSection {
                    objectName: "shortcuts-playback"
                    width: columns.column_width
                    title: "PLAYBACK & APPEARANCE"
                    rows: sheet.playback_rows
                    shell: reference.shell
                }
            }
        }
    }
}
