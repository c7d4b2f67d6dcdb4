import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The account's playlists: a filter box, the choice of order and "New Playlist", then one row per
// playlist, or what to do when there is none.
Item {
    id: page
    required property VantorView view
    property ArtLru art_cache: null
    readonly property alias model: index_model

    PlaylistsIndexModel {
        id: index_model
        view: page.view
    }

    Rectangle {
        id: toolbar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: bar.height + 2 * Theme.rem(0.625) + 1
        color: "transparent"

        Flow {
            id: bar
            x: Theme.rem(1.25)
            y: Theme.rem(0.625)
            width: parent.width - 2 * Theme.rem(1.25) - new_button.width - Theme.rem(0.75)
            spacing: Theme.rem(0.75)

            Rectangle {
                width: 228
                height: 28
                color: Theme.surface
                border.width: 1
                border.color: filter.activeFocus ? Theme.accent : Theme.border
                IconImage {
                    x: Theme.rem(0.625)
                    anchors.verticalCenter: parent.verticalCenter
                    icon: Icon.Search
                    size: 13
                    color: Theme.muted
                }
                InputField {
                    id: filter
                    objectName: "playlists-filter"
                    x: Theme.rem(0.625) + 13
                    y: 1
                    width: parent.width - x - 1
                    height: parent.height - 2
                    placeholder: "Filter playlists\u2026"
                    background: Item {}
                    text: index_model.filter
                    onTextEdited: index_model.filter = text
                }
            }

            Row {
                height: 28
                spacing: Theme.rem(0.5)
                SectionLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "ORDER"
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: orders.width + 2 * Theme.rem(0.125) + 2
                    height: orders.height + 2 * Theme.rem(0.125) + 2
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.border
                    Row {
                        id: orders
                        anchors.centerIn: parent
                        spacing: Theme.rem(0.125)
                        Repeater {
                            model: ["Name", "Tracks", "Runtime", "Shuffle"]
                            TextButton {
                                required property string modelData
                                required property int index
                                objectName: modelData
                                label: modelData
                                row_height: 24
                                emphasised: index_model.order === index
                                onClicked: index_model.choose_order(index)
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            id: new_button
            objectName: "pl-new-btn"
            anchors { right: parent.right; rightMargin: Theme.rem(1.25); top: bar.top }
            width: new_row.implicitWidth + 2 * Theme.rem(0.75)
            height: 28
            color: Theme.text
            opacity: new_area.containsMouse ? 0.88 : 1
            Row {
                id: new_row
                anchors.centerIn: parent
                spacing: Theme.rem(0.375)
                IconImage {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: Icon.Plus
                    size: 12.5
                    color: Theme.background
                }
                Kit.Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "New Playlist"
                    size: Theme.rem(0.75)
                    font.family: Theme.text_family
                    font.weight: Font.DemiBold
                    color: Theme.background
                }
            }
            MouseArea {
                id: new_area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: page.view.playlist_dialog.open_new_playlist()
            }
        }

        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.border
        }
    }

    ListView {
        id: list
        objectName: "playlists-list"
        // Its current row's unseen highlight jumps: gliding, it would draw frames for seconds.
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        anchors { left: parent.left; right: parent.right; top: toolbar.bottom; bottom: parent.bottom }
        visible: index_model.count > 0
        clip: true
        model: index_model
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        ScrollBar.vertical: ScrollBar {}
        // The keyboard: Tab reaches the list, the arrows move its current row, framed in the accent
        // while the list has the keys, and Enter opens it as a click does.
        activeFocusOnTab: true
        keyNavigationEnabled: true
        currentIndex: -1
        highlight: FocusFrame {
            objectName: "playlists-focus"
            shown: list.activeFocus
            fills: false
        }
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
        Keys.onReturnPressed: if (currentIndex >= 0) index_model.open_row(currentIndex)
        Keys.onEnterPressed: if (currentIndex >= 0) index_model.open_row(currentIndex)
        Keys.onPressed: event => menu_keys.press(event)
        readonly property RowMenuKeys menu_keys: RowMenuKeys { list_view: list }
        delegate: PlaylistRow {
            width: ListView.view.width
            playlists: index_model
            art_cache: page.art_cache
            density: page.view.preferences.density
            onChosen: list.menu_keys.hold(index)
            onMenu_requested: (row, at) => menu.open_for(row, at)
        }
        // Only while this page is the one shown: a page on its way out must not write over the next one's.
        onContentYChanged: if (page.view.navigator.route === "playlists") page.view.navigator.note_scroll(contentY, indexAt(0, contentY))
    }

    // The entry's scroll comes back when the page is made for it.
    function scroll_to(offset) {
        list.contentY = Math.min(offset, Math.max(0, list.contentHeight - list.height))
    }
    Component.onCompleted: Qt.callLater(() => scroll_to(view.navigator.restore_offset))
    Connections {
        target: page.view.navigator
        function onScroll_restore_requested(offset) { page.scroll_to(offset) }
    }

    Column {
        objectName: "playlists-empty"
        visible: index_model.count === 0
        anchors.centerIn: list
        width: Math.min(list.width - 2 * Theme.rem(2.5), 420)
        spacing: Theme.rem(0.75)

        IconImage {
            anchors.horizontalCenter: parent.horizontalCenter
            icon: Icon.Playlist
            size: 32
            color: Theme.alpha(Theme.muted, 0.45)
        }
        Kit.Label {
            objectName: "playlists-empty-title"
            anchors.horizontalCenter: parent.horizontalCenter
            text: index_model.empty_title
            size: 22
            font.family: Theme.heading_family
            font.weight: Font.Bold
        }
        Kit.Label {
            objectName: "playlists-empty-message"
            anchors.horizontalCenter: parent.horizontalCenter
            text: index_model.empty_message
            size: 13.5
            font.family: Theme.display_family
            color: Theme.muted
        }
        TextButton {
            objectName: "pl-empty-create"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: index_model.offers_create
            label: "New Playlist"
            emphasised: true
            onClicked: page.view.playlist_dialog.open_new_playlist()
        }
    }

    PlaylistRowMenu {
        id: menu
        playlists: index_model
    }
}
