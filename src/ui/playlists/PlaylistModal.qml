import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The playlist dialog over the main window: a name for a new playlist or a new name, or the
// confirmation of a delete. While it is open it keeps every key: a space is typed, Enter in the
// field submits, Escape closes.
FocusScope {
    id: frame
    required property PlaylistDialog dialog

    anchors.fill: parent
    visible: dialog.open

    Keys.onEscapePressed: frame.dialog.close()

    Connections {
        target: frame.dialog
        function onFocus_requested(name_field) {
            if (!frame.dialog.open) return
            // The delete form has no field: its card holds the keys, so that they go back to the
            // control that opened it when it closes.
            if (!body.item) frame.forceActiveFocus()
            else if (name_field) body.item.focus_name()
            else body.item.forceActiveFocus()
        }
    }

    // Made anew at each opening, so that the card fades in; a form replacing another keeps it.
    Loader {
        id: body
        anchors.fill: parent
        active: frame.dialog.open
        sourceComponent: Modal {
            id: modal
            objectName: "playlist-modal-backdrop"
            card_name: "playlist-modal-card"
            card_width: 440
            card_top: 112
            card_max_share: 0.92
            onDismissed: frame.dialog.close()
            // A deletion is only ever its button's own: there Enter is Cancel.
            default_action: () => frame.dialog.deletes ? frame.dialog.close() : frame.dialog.submit()

            // A name the form comes with is selected, so that typing replaces it, as a rename expects.
            function focus_name() {
                name_field.forceActiveFocus()
                name_field.selectAll()
            }
            Component.onCompleted: if (!frame.dialog.deletes) focus_name(); else forceActiveFocus()

            FadeIn {
                objectName: "pl-modal-anim"
                panel: modal.card
                from_opacity: 0.2
            }

            Item {
                width: parent.width
                height: Math.max(texts.implicitHeight, close.height)

                Column {
                    id: texts
                    width: parent.width - close.width - Theme.rem(0.75)
                    spacing: Theme.rem(0.125)
                    SectionLabel {
                        objectName: "pl-modal-kicker"
                        text: frame.dialog.kicker
                        color: Theme.accent
                    }
                    Kit.Label {
                        objectName: "pl-modal-heading"
                        width: parent.width
                        text: frame.dialog.heading
                        size: 22
                        font.family: Theme.heading_family
                        font.weight: Font.Bold
                    }
                    Kit.Label {
                        objectName: "pl-modal-description"
                        width: parent.width
                        visible: text.length > 0
                        text: frame.dialog.description
                        size: 12.5
                        font.family: Theme.display_family
                        color: Theme.muted
                        wrapMode: Text.Wrap
                        maximumLineCount: 4
                    }
                }

                Rectangle {
                    id: close
                    objectName: "pl-modal-close"
                    anchors.right: parent.right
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
                        onClicked: frame.dialog.close()
                    }
                }
            }

            Rectangle {
                objectName: "pl-modal-name-row"
                visible: !frame.dialog.deletes
                width: parent.width
                height: visible ? 36 : 0
                color: Theme.surface
                border.width: 1
                border.color: Theme.alpha(Theme.accent, 0.65)

                IconImage {
                    id: name_icon
                    x: Theme.rem(0.75)
                    anchors.verticalCenter: parent.verticalCenter
                    icon: Icon.Playlist
                    size: 14
                    color: Theme.accent
                }
                InputField {
                    id: name_field
                    objectName: "playlist-name-input"
                    anchors {
                        left: name_icon.right
                        leftMargin: Theme.rem(0.5) - leftPadding
                        right: parent.right
                        rightMargin: Theme.rem(0.75) - rightPadding + buttons_width
                        verticalCenter: parent.verticalCenter
                    }
                    height: 30
                    background: null
                    text: frame.dialog.name
                    onTextEdited: frame.dialog.name = text
                    Keys.onReturnPressed: frame.dialog.submit()
                    Keys.onEnterPressed: frame.dialog.submit()
                    Keys.onEscapePressed: frame.dialog.close()
                }
            }

            Row {
                anchors.right: parent.right
                spacing: Theme.rem(0.5)

                TextButton {
                    objectName: "pl-modal-cancel"
                    label: "Cancel"
                    row_height: 30
                    onClicked: frame.dialog.close()
                }

                Rectangle {
                    id: submit
                    objectName: "pl-modal-submit"
                    width: submit_row.implicitWidth + 2 * Theme.rem(0.875)
                    height: 30
                    color: frame.dialog.deletes ? Theme.accent : Theme.text
                    opacity: submit_area.containsMouse ? 0.88 : 1
                    Row {
                        id: submit_row
                        anchors.centerIn: parent
                        spacing: Theme.rem(0.375)
                        IconImage {
                            anchors.verticalCenter: parent.verticalCenter
                            icon: frame.dialog.deletes ? Icon.Trash : Icon.Check
                            size: 12.5
                            color: frame.dialog.deletes ? Theme.on_accent : Theme.background
                        }
                        Kit.Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: frame.dialog.submit_label
                            size: Theme.rem(0.75)
                            font.family: Theme.text_family
                            font.weight: Font.DemiBold
                            color: frame.dialog.deletes ? Theme.on_accent : Theme.background
                        }
                    }
                    ClickArea {
                        id: submit_area
                        anchors.fill: parent
                        on_accent: frame.dialog.deletes
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: frame.dialog.submit()
                    }
                }
            }
        }
    }
}
