import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// Every track of the library, or the favourite ones, in one filtered and sorted table.
Item {
    id: page
    required property VantorView view
    readonly property alias model: model

    TracksPageModel {
        id: model
        view: page.view
    }

    Column {
        id: top
        anchors { left: parent.left; right: parent.right; top: parent.top }
        anchors.margins: Theme.rem(1.25)
        spacing: Theme.rem(0.75)

        Row {
            visible: model.favourites
            spacing: Theme.rem(0.25)
            TextButton {
                objectName: "fav-albums"
                label: "Albums"
                onClicked: model.show_favourite_albums()
            }
            TextButton {
                objectName: "fav-tracks"
                label: "Tracks"
                emphasised: true
                onClicked: model.show_favourite_tracks()
            }
        }

        // A narrow page carries the buttons on to a second line rather than cut them at its edge.
        Flow {
            objectName: "tracks-toolbar"
            width: parent.width
            spacing: Theme.rem(0.5)

            Rectangle {
                width: 236
                height: 28
                color: Theme.background
                border.width: 1
                border.color: filter.activeFocus ? Theme.accent : Theme.border
                IconImage {
                    x: Theme.rem(0.5)
                    anchors.verticalCenter: parent.verticalCenter
                    icon: Icon.Search
                    size: 13
                    color: Theme.muted
                }
                InputField {
                    id: filter
                    objectName: "tracks-filter"
                    x: Theme.rem(0.5) + 13
                    width: parent.width - x - 1
                    height: parent.height - 2
                    y: 1
                    placeholder: "Filter tracks, artists, labels, remixers\u2026"
                    background: Item {}
                    onTextChanged: model.filter = text
                    Keys.onEscapePressed: {
                        clear()
                        page.forceActiveFocus()
                    }
                }
            }

            Row {
                visible: model.rows.count > 0
                spacing: Theme.rem(0.5)
                PlayButton {
                    objectName: "tracks-play"
                    onClicked: model.play_from_row(0)
                }
                TextButton {
                    objectName: "tracks-shuffle"
                    label: "Shuffle"
                    icon: Icon.Shuffle
                    icon_color: hovered ? Theme.text : Theme.muted
                    row_height: 28
                    onClicked: model.shuffle()
                }
            }

            // The orders go to the next line together.
            Row {
                visible: model.rows.count > 0
                spacing: Theme.rem(0.5)
                TextButton {
                    objectName: "tracks-sort-plays"
                    label: "Most played"
                    row_height: 28
                    emphasised: model.sort === 6
                    onClicked: model.sort_by_button(6)
                }
                TextButton {
                    objectName: "tracks-sort-last-played"
                    label: "Last played"
                    row_height: 28
                    emphasised: model.sort === 7
                    onClicked: model.sort_by_button(7)
                }
                TextButton {
                    objectName: "tracks-sort-rating"
                    label: "Top rated"
                    row_height: 28
                    emphasised: model.sort === 8
                    onClicked: model.sort_by_button(8)
                }
                TextButton {
                    objectName: "tracks-sort-random"
                    label: "Random order"
                    row_height: 28
                    emphasised: model.sort === 11
                    onClicked: model.random_order()
                }
            }
        }

        Kit.Label {
            objectName: "tracks-summary"
            mono: true
            size: 11.5
            text: model.summary
            color: Theme.muted
        }
    }

    TrackTable {
        id: table
        anchors { left: parent.left; right: parent.right; top: top.bottom; bottom: parent.bottom }
        anchors.topMargin: Theme.rem(0.75)
        anchors.leftMargin: Theme.rem(0.625)
        anchors.rightMargin: Theme.rem(0.625)
        view: page.view
        rows: model.rows
        sizes: model.sizes
        sorted_column: model.sorted_column
        descending: model.descending
        onSort_requested: column => model.sort_by_column(column)
        list.visible: model.rows.count > 0
    }

    Column {
        objectName: "tracks-empty"
        visible: model.rows.count === 0
        anchors.centerIn: table
        spacing: Theme.rem(0.5)
        IconImage {
            anchors.horizontalCenter: parent.horizontalCenter
            icon: model.empty_icon
            size: 28
            color: Theme.alpha(Theme.muted, 0.45)
        }
        Kit.Label {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 21
            font.weight: Font.Bold
            text: model.empty_title
        }
        Kit.Label {
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: Theme.display_family
            size: 13
            text: model.empty_text
            color: Theme.muted
        }
    }
}
