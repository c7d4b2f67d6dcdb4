import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The column along the left edge: a strip that moves the window, the fixed entries, the pins of the
// account and the saved searches, and a footer that says what the player is busy with.
Rectangle {
    id: sidebar
    required property VantorView view
    required property ShellState shell
    readonly property Navigator navigator: view.navigator
    readonly property var pins: view.pins.entries
    readonly property var searches: view.saved_searches.entries
    // The pinned entry that the page shows; it is marked instead of a fixed entry.
    readonly property int active_pin: {
        for (let i = 0; i < pins.length; ++i) {
            if (pins[i].kind === navigator.pin_kind && pins[i].id === navigator.pin_id) return i
        }
        return -1
    }

    objectName: "sidebar"
    color: Theme.muted_background

    Rectangle {
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 1
        color: Theme.border
    }

    Item {
        id: strip
        width: parent.width - 1
        height: 48
        WindowDragArea { anchors.fill: parent }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.border
        }
    }

    Rectangle {
        id: picker
        objectName: "sidebar-lib-picker"
        anchors { top: strip.bottom; left: parent.left; right: parent.right; rightMargin: 1 }
        visible: sidebar.shell.library_choices.length > 0
        height: visible ? picker_row.implicitHeight + 2 * Theme.rem(0.5) + 1 : 0
        color: Theme.muted_background

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.border
        }
        Row {
            id: picker_row
            x: Theme.rem(0.75)
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 2 * Theme.rem(0.75)
            spacing: Theme.rem(0.375)
            Rectangle {
                visible: sidebar.shell.library_chosen
                anchors.verticalCenter: parent.verticalCenter
                width: 5
                height: 5
                color: Theme.accent
            }
            Kit.Label {
                objectName: "sidebar-lib-label"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - caret.width - (sidebar.shell.library_chosen ? 5 : 0) - 2 * parent.spacing
                size: 12
                font.weight: Font.DemiBold
                text: sidebar.shell.library_label
            }
            Kit.Label {
                id: caret
                anchors.verticalCenter: parent.verticalCenter
                mono: true
                size: 10
                color: Theme.muted
                text: "▾"
            }
        }
        ClickArea {
            anchors.fill: parent
            hoverEnabled: false
            onPressed: library_menu.menu().popup(picker, 0, picker.height)
            // The keys press it with no mouse event, and no press came before.
            onClicked: mouse => { if (!mouse) library_menu.menu().popup(picker, 0, picker.height) }
        }
        Accessible.role: Accessible.ComboBox
        Accessible.name: "Music library: " + sidebar.shell.library_label
    }

    LazyMenu {
        id: library_menu
        sourceComponent: PopupMenu {
            id: choices
            objectName: "library-menu"
            Instantiator {
                model: sidebar.shell.library_choices
                delegate: PopupMenuItem {
                    required property int index
                    required property var modelData
                    objectName: "library-menu-" + index
                    label: modelData.label
                    checkable: true
                    checked: modelData.checked
                    onTriggered: sidebar.view.library.select_library(modelData.one, modelData.id)
                }
                onObjectAdded: (index, item) => choices.insertItem(index === 0 ? 0 : index + 1, item)
                onObjectRemoved: (index, item) => choices.removeItem(item)
            }
            MenuSeparator {}
        }
    }

    Flickable {
        id: entries
        objectName: "sidebar-entries"
        anchors { top: picker.bottom; bottom: footer.top; left: parent.left; right: parent.right; rightMargin: 1 }
        contentHeight: groups.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // The entry with the keys stays in view, and Page Up, Page Down, Home and End scroll the list.
        ScrollKeys {
            id: entries_keys
            page: entries
        }
        Keys.onPressed: event => entries_keys.press(event)

        Column {
            id: groups
            width: entries.width

            SidebarGroup {
                title: "LIBRARY"
                width: parent.width
            }
            Repeater {
                model: [[0, "Albums"], [1, "Tracks"], [3, "Labels"], [2, "Artists"], [4, "Genres"],
                        [5, "Years"], [6, "Release types"], [9, "Recently added"], [10, "Recently played"],
                        [11, "Unplayed"]]
                delegate: fixed_entry
            }
            SidebarGroup {
                title: "COLLECTION"
                width: parent.width
            }
            Repeater {
                model: [[8, "Favourites"], [7, "Playlists"]]
                delegate: fixed_entry
            }

            SidebarGroup {
                visible: sidebar.pins.length > 0
                title: "PINNED"
                width: parent.width
            }
            Repeater {
                model: sidebar.pins
                SidebarEntry {
                    required property int index
                    required property var modelData
                    objectName: "pin-" + index
                    width: groups.width
                    label: modelData.name
                    selected: sidebar.active_pin === index
                    onClicked: sidebar.navigator.open_pin(modelData.kind, modelData.id)
                    onMenu_requested: (x, y) => {
                        const menu = pin_menu.menu()
                        menu.kind = modelData.kind
                        menu.target = modelData.id
                        menu.popup(this, x, y)
                    }
                }
            }

            SidebarGroup {
                visible: sidebar.searches.length > 0
                title: "SAVED"
                width: parent.width
            }
            Repeater {
                model: sidebar.searches
                SidebarEntry {
                    required property int index
                    required property var modelData
                    objectName: "saved-search-" + index
                    width: groups.width
                    label: modelData.name
                    selected: sidebar.navigator.page === 4 && sidebar.navigator.search_query.trim() === modelData.query
                    onClicked: sidebar.navigator.run_saved_search(modelData.query)
                    onMenu_requested: (x, y) => {
                        const menu = search_menu.menu()
                        menu.query = modelData.query
                        menu.name = modelData.name
                        menu.popup(this, x, y)
                    }
                }
            }
        }
    }

    Component {
        id: fixed_entry
        SidebarEntry {
            required property var modelData
            objectName: modelData[1]
            width: groups.width
            label: modelData[1]
            selected: sidebar.active_pin < 0 && sidebar.navigator.sidebar_entry === modelData[0]
            onClicked: sidebar.navigator.open_sidebar_entry(modelData[0])
        }
    }

    LazyMenu {
        id: pin_menu
        sourceComponent: PopupMenu {
            id: unpin
            objectName: "pin-menu"
            property int kind
            property string target
            PopupMenuItem {
                objectName: "pin-menu-unpin"
                label: "Unpin"
                onTriggered: sidebar.view.pins.toggle_pin(unpin.kind, unpin.target)
            }
        }
    }

    LazyMenu {
        id: search_menu
        sourceComponent: PopupMenu {
            id: saved
            objectName: "search-menu"
            property string query
            property string name
            PopupMenuItem {
                objectName: "search-menu-rename"
                label: "Rename\u2026"
                onTriggered: sidebar.view.playlist_dialog.open_rename_search(saved.query, saved.name)
            }
            PopupMenuItem {
                objectName: "search-menu-delete"
                label: "Delete"
                onTriggered: sidebar.view.saved_searches.delete_search(saved.query)
            }
        }
    }

    OfflineProgressModel {
        id: offline_progress
        offline: sidebar.view.offline
    }

    // A row that goes is hidden with no height, and clips what it holds to that: it slides down
    // with the footer as it goes, and the software renderer drops the old place of a hidden item
    // that lands under an opaque one (the transport bar, or the row below), which left its top
    // border drawn across the sidebar. Clipped to nothing, it lands nowhere.
    Column {
        id: footer
        objectName: "sidebar-footer"
        anchors { bottom: parent.bottom; left: parent.left; right: parent.right; rightMargin: 1 }

        // A download run that shows, with its cancel.
        Item {
            objectName: "sidebar-offline"
            visible: offline_progress.shown
            clip: true
            width: parent.width
            height: visible ? Math.max(offline_line.implicitHeight, 18) + 2 * Theme.rem(0.5) + 1 : 0
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.border
            }
            IconImage {
                id: offline_icon
                x: Theme.rem(0.75)
                anchors.verticalCenter: parent.verticalCenter
                icon: Icon.Download
                size: 11
                color: Theme.accent
            }
            Kit.Label {
                id: offline_line
                objectName: "sidebar-offline-line"
                anchors {
                    left: offline_icon.right
                    right: offline_cancel.left
                    leftMargin: Theme.rem(0.375)
                    rightMargin: Theme.rem(0.375)
                    verticalCenter: parent.verticalCenter
                }
                mono: true
                size: 10.5
                color: Theme.muted
                // A narrow sidebar breaks the line before the count rather than hiding it.
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                text: offline_progress.line
            }
            Rectangle {
                id: offline_cancel
                objectName: "sidebar-offline-cancel"
                anchors { right: parent.right; rightMargin: Theme.rem(0.75); verticalCenter: parent.verticalCenter }
                width: 18
                height: 18
                color: offline_cancel_area.containsMouse ? Theme.hover : "transparent"
                IconImage {
                    anchors.centerIn: parent
                    icon: Icon.Close
                    size: 10
                    color: Theme.muted
                }
                ClickArea {
                    id: offline_cancel_area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: sidebar.view.offline.cancel_offline_sync()
                }
                Accessible.role: Accessible.Button
                Accessible.name: "Cancel offline downloads"
            }
        }

        Item {
            visible: sidebar.shell.footer_text.length > 0
            clip: true
            width: parent.width
            height: visible ? status.implicitHeight + 2 * Theme.rem(0.625) + 1 : 0
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.border
            }
            Rectangle {
                id: square
                x: Theme.rem(0.75)
                // Beside the first line, however many the text takes.
                y: status.y + Math.round((status.implicitHeight / Math.max(status.lineCount, 1) - height) / 2)
                width: 5
                height: 5
                color: sidebar.shell.footer_accent ? Theme.accent : Theme.muted
            }
            Kit.Label {
                id: status
                objectName: "sidebar-status"
                anchors {
                    left: square.right
                    right: parent.right
                    leftMargin: Theme.rem(0.375)
                    rightMargin: Theme.rem(0.75)
                    verticalCenter: parent.verticalCenter
                }
                mono: true
                size: 10.5
                color: Theme.muted
                // A message of the server's, such as why it is refused, is read whole in the narrow
                // sidebar rather than cut off after its first words.
                wrapMode: Text.Wrap
                maximumLineCount: 4
                text: sidebar.shell.footer_text
            }
        }
    }
}
