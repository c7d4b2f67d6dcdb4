import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The question before anything is downloaded or deleted: keeping an album, a label or a playlist on
// this machine with the size of its download, or removing everything the account keeps. Nothing
// shows while no question is pending.
Loader {
    id: frame
    required property VantorView view
    readonly property Offline offline: view.offline

    anchors.fill: parent
    active: texts.open

    OfflineModalModel {
        id: texts
        view: frame.view
    }

    sourceComponent: Modal {
        id: modal
        objectName: "offline-modal-backdrop"
        card_name: "offline-modal-card"
        card_color: Theme.card
        card_width: 450
        card_max_share: 0.92
        card_top: 116
        onDismissed: frame.offline.close_offline_confirm()
        // Keeping is the default; a removal is only ever the button's own, as Cancel is Enter's.
        default_action: () => texts.danger ? frame.offline.close_offline_confirm() : frame.offline.confirm_offline()

        FadeIn {
            objectName: "offline-modal-anim"
            panel: modal.card
            from_opacity: 0.2
        }

        Item {
            width: parent.width
            height: Math.max(heading.implicitHeight, close.height)

            Column {
                id: heading
                width: parent.width - close.width - Theme.rem(0.75)
                spacing: Theme.rem(0.25)

                SectionLabel {
                    objectName: "offline-modal-caption"
                    text: texts.caption
                    color: texts.danger ? Theme.accent : Theme.second_accent
                }
                Kit.Label {
                    objectName: "offline-modal-title"
                    width: parent.width
                    text: texts.title
                    size: 21
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                Kit.Label {
                    objectName: "offline-modal-summary"
                    width: parent.width
                    visible: texts.summary.length > 0
                    text: texts.summary
                    mono: true
                    size: Theme.rem(0.75)
                    font.weight: Font.DemiBold
                }
                Kit.Label {
                    objectName: "offline-modal-description"
                    width: parent.width
                    topPadding: Theme.rem(0.125)
                    text: texts.description
                    font.family: Theme.display_family
                    size: 12.5
                    color: Theme.muted
                    wrapMode: Text.WordWrap
                    maximumLineCount: 4
                }
            }

            Rectangle {
                id: close
                objectName: "offline-modal-close"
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
                    onClicked: frame.offline.close_offline_confirm()
                }
                Accessible.role: Accessible.Button
                Accessible.name: "Close"
            }
        }

        Item {
            width: parent.width
            height: buttons.height + Theme.rem(0.25)

            Row {
                id: buttons
                anchors { right: parent.right; bottom: parent.bottom }
                spacing: Theme.rem(0.5)

                TextButton {
                    objectName: "offline-modal-cancel"
                    anchors.verticalCenter: parent.verticalCenter
                    label: "Cancel"
                    row_height: 30
                    onClicked: frame.offline.close_offline_confirm()
                }

                Rectangle {
                    id: confirm
                    objectName: "offline-modal-confirm"
                    readonly property color ink: texts.danger ? Theme.on_accent : Theme.background
                    anchors.verticalCenter: parent.verticalCenter
                    width: confirm_row.implicitWidth + 2 * Theme.rem(0.875)
                    height: 30
                    color: texts.danger ? Theme.accent : Theme.text

                    Row {
                        id: confirm_row
                        anchors.centerIn: parent
                        spacing: Theme.rem(0.375)
                        IconImage {
                            anchors.verticalCenter: parent.verticalCenter
                            icon: texts.danger ? Icon.Trash : Icon.Download
                            size: 12.5
                            color: confirm.ink
                        }
                        Kit.Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: texts.confirm_label
                            size: Theme.rem(0.75)
                            font.weight: Font.DemiBold
                            color: confirm.ink
                        }
                    }
                    ClickArea {
                        anchors.fill: parent
                        on_accent: texts.danger
                        cursorShape: Qt.PointingHandCursor
                        onClicked: frame.offline.confirm_offline()
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: texts.confirm_label
                }
            }
        }
    }
}
