import QtQuick
import QtQuick.Window
import QtQuick.Templates as T
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The tag editor over the main window: the tags and cover of an album's or a track's files, while
// they are read, when they could not be, and as a form. It is made as an editor opens and unmade as
// it closes. While a save runs, nothing closes it.
Item {
    id: frame
    required property TagEditor editor

    anchors.fill: parent

    Loader {
        anchors.fill: parent
        active: frame.editor.open
        sourceComponent: form
    }

    Component {
        id: form
        FocusScope {
            id: dialog
            readonly property TagEditor editor: frame.editor
            // Whole pixels, so that the edges of the fields fall on pixels and the body's clip keeps them.
            readonly property real card_padding: Math.round(Theme.rem(1.25))
            readonly property real card_gap: Theme.rem(0.875)

            anchors.fill: parent

            TagEditorModel {
                id: view_model
                editor: dialog.editor
            }

            Keys.onPressed: event => event.accepted = dialog.editor.editor_key_down(event.key, event.modifiers)

            // An editor opened again for other files keeps the dialog made for the first.
            Component.onCompleted: dialog.forceActiveFocus()
            Connections {
                target: dialog.editor
                function onOpened() { dialog.forceActiveFocus() }
                function onCover_prompt_wanted() {
                    chooser.active = true
                    chooser.item.open()
                    view_model.dress_chooser(dialog.Window.window)
                }
            }

            // The file chooser, with the system's dialogs behind it, is made the first time a cover is
            // picked: named by its file, so that nothing of it is loaded before.
            Loader {
                id: chooser
                active: false
                source: "CoverChooser.qml"
                onLoaded: item.parentWindow = dialog.Window.window
            }
            Connections {
                target: chooser.item
                function onAccepted() {
                    dialog.editor.load_editor_cover(view_model.local_path(chooser.item.selectedFile))
                }
                function onRejected() { dialog.editor.load_editor_cover("") }
                // The keys go back to the field that had them.
                function onVisibleChanged() { if (!chooser.item.visible) dialog.forceActiveFocus() }
            }
            Binding {
                target: chooser.item
                property: "currentFolder"
                value: view_model.chooser_folder
                when: chooser.item !== null
            }

            Modal {
                id: modal
                objectName: "metadata-modal-backdrop"
                card_name: "metadata-modal-card"
                card_color: Theme.card
                color: Theme.alpha(Theme.overlay, 0.55)
                card_width: 620
                card_top: 44
                card_padding: dialog.card_padding
                onDismissed: dialog.editor.close_metadata_editor()

                // The header.
                Item {
                    id: header
                    width: parent.width
                    height: title_block.implicitHeight

                    Column {
                        id: title_block
                        width: parent.width - close.width - Theme.rem(0.75)
                        spacing: 3

                        Row {
                            spacing: Theme.rem(0.375)
                            IconImage {
                                anchors.verticalCenter: parent.verticalCenter
                                icon: Icon.Pencil
                                size: 12.5
                                color: Theme.second_accent
                            }
                            SectionLabel {
                                objectName: "meta-header"
                                anchors.verticalCenter: parent.verticalCenter
                                text: view_model.header
                                color: Theme.second_accent
                            }
                        }
                        Kit.Label {
                            objectName: "meta-title"
                            width: parent.width
                            text: dialog.editor.title
                            size: 21
                            font.weight: Font.Bold
                        }
                        Kit.Label {
                            objectName: "meta-path"
                            width: parent.width
                            visible: view_model.has_files
                            text: view_model.path_line
                            mono: true
                            size: 10.5
                            color: Theme.muted
                            elide: Text.ElideMiddle
                        }
                    }

                    Rectangle {
                        id: close
                        objectName: "meta-modal-close"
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
                        MouseArea {
                            id: close_area
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: dialog.editor.close_metadata_editor()
                        }
                        activeFocusOnTab: true
                        Keys.onPressed: event => {
                            event.accepted = KeyboardUse.presses(event.key, event.modifiers)
                            if (event.accepted) dialog.editor.close_metadata_editor()
                        }
                        FocusFrame {}
                        Accessible.role: Accessible.Button
                        Accessible.name: "Close"
                    }
                }

                // A failed cover pick or save.
                Rectangle {
                    id: strip
                    objectName: "meta-message"
                    width: parent.width
                    visible: dialog.editor.message.length > 0
                    height: visible ? message.implicitHeight + 2 * Theme.rem(0.5) : 0
                    color: Theme.alpha(Theme.accent, 0.12)
                    border.width: 1
                    border.color: Theme.alpha(Theme.accent, 0.4)

                    Kit.Label {
                        id: message
                        x: Theme.rem(0.75)
                        y: Theme.rem(0.5)
                        width: parent.width - 2 * Theme.rem(0.75)
                        text: dialog.editor.message
                        mono: true
                        size: 11
                        wrapMode: Text.Wrap
                        maximumLineCount: 6
                    }
                }

                Flickable {
                    id: body
                    objectName: "metadata-modal-body"
                    // What the card leaves of 88 % of the window once its other parts are in.
                    readonly property real room: modal.height * 0.88 - 2 * dialog.card_padding - header.height
                                                 - footer.height - 2 * dialog.card_gap
                                                 - (strip.visible ? strip.height + dialog.card_gap : 0)
                    width: parent.width
                    height: Math.max(0, Math.min(content.implicitHeight, room))
                    contentWidth: width
                    contentHeight: content.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    T.ScrollBar.vertical: ScrollBar {}

                    // The field with the keys stays in view, and Page Up, Page Down, Home and End scroll the
                    // form; a field keeps Home and End for its text.
                    ScrollKeys {
                        id: body_keys
                        page: body
                    }
                    Keys.onPressed: event => body_keys.press(event)

                    Loader {
                        id: content
                        width: body.width
                        sourceComponent: dialog.editor.load === TagEditor.Ready ? ready
                                         : dialog.editor.load === TagEditor.Failed ? failed : reading
                    }
                }

                // The footer.
                Item {
                    id: footer
                    width: parent.width
                    height: Theme.rem(0.5) + buttons.height

                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Theme.border
                    }
                    LinkText {
                        objectName: "meta-reveal-finder"
                        anchors { left: parent.left; verticalCenter: buttons.verticalCenter }
                        width: Math.min(implicitWidth, parent.width - buttons.width - Theme.rem(0.75))
                        visible: view_model.has_files
                        text: view_model.reveal_label
                        mono: true
                        size: 11
                        rest_color: Theme.accent
                        onActivated: dialog.editor.reveal_editor_path()
                    }
                    Row {
                        id: buttons
                        anchors { right: parent.right; bottom: parent.bottom }
                        spacing: Theme.rem(0.5)

                        TextButton {
                            id: cancel
                            objectName: "meta-cancel"
                            label: "Cancel"
                            row_height: 30
                            onClicked: dialog.editor.close_metadata_editor()
                        }
                        PlayButton {
                            objectName: "meta-save"
                            visible: view_model.save_label.length > 0
                            height: 30
                            label: view_model.save_label
                            onClicked: dialog.editor.save_metadata_editor()
                        }
                    }
                }
            }

            Component {
                id: reading

                Item {
                    implicitHeight: reading_text.implicitHeight + 2 * Theme.rem(2.5)
                    Kit.Label {
                        id: reading_text
                        objectName: "meta-reading"
                        anchors.centerIn: parent
                        text: "Reading audio tags from disk…"
                        mono: true
                        size: 12
                        color: Theme.muted
                    }
                }
            }

            Component {
                id: failed

                Rectangle {
                    objectName: "meta-failed"
                    // Nothing to edit: the keys go to Cancel, the one thing left to do, rather than
                    // staying on the card where they mark nothing.
                    Component.onCompleted: Qt.callLater(() => { if (dialog.editor.open) cancel.forceActiveFocus(Qt.TabFocusReason) })
                    implicitHeight: failure.y + failure.implicitHeight + Theme.rem(1.25)
                    color: Theme.alpha(Theme.accent, 0.10)
                    border.width: 1
                    border.color: Theme.alpha(Theme.accent, 0.35)

                    SectionLabel {
                        id: failed_label
                        x: Theme.rem(1)
                        y: Theme.rem(1.25)
                        text: "COULDN'T OPEN AUDIO FILES"
                        color: Theme.accent
                    }
                    Kit.Label {
                        id: failure
                        objectName: "meta-failure"
                        x: Theme.rem(1)
                        y: failed_label.y + failed_label.height + Theme.rem(0.375)
                        width: parent.width - 2 * Theme.rem(1)
                        text: dialog.editor.failure
                        mono: true
                        size: 11.5
                        wrapMode: Text.Wrap
                        maximumLineCount: 8
                    }
                }
            }

            Component {
                id: ready

                EditorForm {
                    editor: dialog.editor
                    shown: view_model
                }
            }
        }
    }
}
