import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// One playlist: its cover, name and counts with the buttons that act on it, then its entries in
// the one track table, or why there are none to show.
Item {
    id: page
    required property VantorView view
    property ArtLru art_cache: null
    readonly property alias model: page_model

    PlaylistPageModel {
        id: page_model
        view: page.view
        playlist_id: page.view.navigator.page_id
    }

    Rectangle {
        id: header
        objectName: "playlist-header"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: Math.max(cover.height, info.implicitHeight) + Theme.rem(1.5) + Theme.rem(1.25) + 1
        color: Theme.background

        PlaylistCover {
            id: cover
            x: Theme.rem(1.75)
            y: Theme.rem(1.5)
            side: 156
            paths: page_model.covers
            art_cache: page.art_cache
        }

        Column {
            id: info
            anchors {
                left: cover.right
                leftMargin: Theme.rem(1.5)
                right: parent.right
                rightMargin: Theme.rem(1.75)
                bottom: cover.bottom
            }
            spacing: Theme.rem(0.375)

            SectionLabel {
                text: "PLAYLIST"
                color: Theme.second_accent
            }
            PageTitle {
                objectName: "playlist-title"
                width: parent.width
                text: page_model.name
                font.family: Theme.heading_family
                elide: Text.ElideRight
            }
            Kit.Label {
                objectName: "playlist-counts"
                text: page_model.meta
                mono: true
                size: 11.5
                color: Theme.muted
            }
            Flow {
                width: parent.width
                topPadding: Theme.rem(0.625)
                spacing: Theme.rem(0.5)

                PlayButton {
                    objectName: "pl-play"
                    visible: page_model.body === 3
                    onClicked: page_model.play(false)
                }
                HeaderButton {
                    objectName: "pl-shuffle"
                    visible: page_model.body === 3
                    label: "Shuffle"
                    icon: Icon.Shuffle
                    icon_size: 12.5
                    onClicked: page_model.play(true)
                }
                HeaderButton {
                    objectName: "pl-next"
                    visible: page_model.body === 3
                    label: "Play next"
                    onClicked: page_model.play_next()
                }
                HeaderButton {
                    objectName: "pl-add"
                    visible: page_model.body === 3
                    label: "Queue"
                    onClicked: page_model.add_to_queue()
                }
                HeaderButton {
                    objectName: "pl-offline"
                    label: page_model.keep_label
                    emphasised: page_model.kept
                    icon: page_model.kept ? Icon.Check : Icon.Download
                    onClicked: page_model.keep_offline()
                }
                HeaderButton {
                    objectName: "pl-pin"
                    label: page_model.pin_label
                    onClicked: page_model.toggle_pin()
                }
                HeaderButton {
                    objectName: "pl-rename"
                    visible: page_model.editable
                    label: "Rename"
                    icon: Icon.Pencil
                    onClicked: page_model.rename()
                }
                HeaderButton {
                    objectName: "pl-delete"
                    visible: page_model.editable
                    label: "Delete"
                    icon: Icon.Trash
                    onClicked: page_model.remove()
                }
            }
        }

        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.border
        }
    }

    TrackTable {
        id: table
        objectName: "playlist-table"
        row_name: "pl-track"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        anchors.topMargin: Theme.rem(0.5)
        anchors.leftMargin: Theme.rem(0.625)
        anchors.rightMargin: Theme.rem(0.625)
        // Hidden by its opacity, not its visibility: a hidden table would give up its header's
        // cells and its pooled rows, and make them all again when the entries arrive.
        opacity: page_model.body === 3 ? 1 : 0
        enabled: page_model.body === 3
        view: page.view
        rows: page_model.rows
        sizes: page_model.sizes
        sortable: false
    }
    ListScrollKeeper {
        list: table.list
        navigator: page.view.navigator
    }

    Kit.Label {
        objectName: "playlist-loading"
        visible: page_model.body === 0
        anchors { left: parent.left; top: header.bottom; margins: Theme.rem(2) }
        text: "Loading playlist tracks\u2026"
        mono: true
        size: Theme.rem(0.75)
        color: Theme.muted
    }

    Kit.Label {
        objectName: "playlist-failure"
        visible: page_model.body === 1
        anchors { left: parent.left; right: parent.right; top: header.bottom; margins: Theme.rem(1.5) }
        text: page_model.failure
        color: Theme.muted
        wrapMode: Text.Wrap
        maximumLineCount: 4
    }

    Column {
        objectName: "playlist-empty"
        visible: page_model.body === 2
        anchors { horizontalCenter: parent.horizontalCenter; top: header.bottom; topMargin: Theme.rem(2.5) }
        spacing: Theme.rem(0.625)
        IconImage {
            anchors.horizontalCenter: parent.horizontalCenter
            icon: Icon.Playlist
            size: 28
            color: Theme.alpha(Theme.muted, 0.45)
        }
        Kit.Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Playlist is empty"
            size: 20
            font.family: Theme.heading_family
            font.weight: Font.Bold
        }
        Kit.Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Right-click any track or album to add it to this playlist."
            size: 13
            font.family: Theme.display_family
            color: Theme.muted
        }
    }
}
