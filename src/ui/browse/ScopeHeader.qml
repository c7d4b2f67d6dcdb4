import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The head of a label's, artist's, genre's, decade's, release type's or the unplayed page: what it
// is, its name and facts, the buttons that play its albums, and an artist's top tracks.
Rectangle {
    id: header
    required property VantorView view
    required property ScopeHeaderModel scope

    objectName: "scope-header"
    visible: scope.shown
    implicitHeight: visible ? body.implicitHeight + Theme.rem(1.25) + Theme.rem(1) + 1 : 0
    color: Theme.background

    Column {
        id: body
        x: Theme.rem(1.25)
        y: Theme.rem(1.25)
        width: parent.width - 2 * Theme.rem(1.25)
        spacing: Theme.rem(0.25)

        Item {
            width: parent.width
            height: Math.max(texts.implicitHeight, buttons.height)

            Column {
                id: texts
                anchors { left: parent.left; right: buttons.left; rightMargin: Theme.rem(1); bottom: parent.bottom }
                spacing: Theme.rem(0.25)

                SectionLabel {
                    objectName: "scope-caption"
                    text: header.scope.caption
                    color: Theme.second_accent
                }
                Kit.Label {
                    objectName: "scope-title"
                    width: parent.width
                    text: header.scope.title
                    size: 32
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                WrapRow {
                    objectName: "scope-facts"
                    width: parent.width
                    topPadding: Theme.rem(0.125)
                    gap: 0
                    Kit.Label {
                        objectName: "scope-facts-text"
                        text: header.scope.facts
                        mono: true
                        size: 11.5
                        color: Theme.muted
                    }
                    Repeater {
                        model: header.scope.top_labels
                        Row {
                            id: top_label
                            required property string modelData
                            required property int index
                            DotSeparator {}
                            LinkText {
                                objectName: "header-label-" + top_label.index
                                text: top_label.modelData
                                mono: true
                                size: 11.5
                                rest_color: Theme.muted
                                onActivated: header.scope.open_top_label(top_label.index)
                            }
                        }
                    }
                }
            }

            Row {
                id: buttons
                anchors { right: parent.right; bottom: parent.bottom }
                spacing: Theme.rem(0.375)

                PlayButton {
                    objectName: "scope-play"
                    onClicked: header.scope.play(false)
                }
                TextButton {
                    id: shuffle
                    objectName: "scope-shuf"
                    row_height: 28
                    implicitWidth: shuffle_content.implicitWidth + 2 * Theme.rem(0.625)
                    onClicked: header.scope.play(true)
                    Accessible.name: "Shuffle"
                    Row {
                        id: shuffle_content
                        anchors.centerIn: parent
                        spacing: Theme.rem(0.375)
                        Kit.Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Shuffle"
                            size: Theme.rem(0.75)
                            font.weight: Font.Medium
                            color: shuffle.hovered ? Theme.text : Theme.muted
                        }
                        IconImage {
                            anchors.verticalCenter: parent.verticalCenter
                            icon: Icon.Shuffle
                            size: 12
                            color: Theme.muted
                        }
                    }
                }
                TextButton {
                    objectName: "scope-offline"
                    visible: header.scope.offline_label.length > 0
                    label: header.scope.offline_label
                    emphasised: header.scope.offline_kept
                    row_height: 28
                    onClicked: header.scope.toggle_offline()
                }
                TextButton {
                    objectName: "scope-pin"
                    visible: header.scope.pin_label.length > 0
                    label: header.scope.pin_label
                    row_height: 28
                    onClicked: header.scope.toggle_pin()
                }
            }
        }

        Column {
            objectName: "scope-top-tracks"
            visible: header.scope.shows_top_tracks
            width: parent.width
            topPadding: Theme.rem(0.75)
            spacing: Theme.rem(0.125)
            SectionLabel {
                leftPadding: Theme.rem(0.625)
                bottomPadding: Theme.rem(0.25)
                text: "TOP TRACKS"
            }
            TrackTable {
                row_name: "art-top-tr"
                width: parent.width
                height: implicitHeight
                view: header.view
                rows: header.scope.top_tracks
                sizes: header.scope.top_track_sizes
                show_header: false
                fit_rows: true
                sortable: false
            }
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.border
    }
}
