import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The artists, labels, genres or decades of the library: a filter box, the choice of order, the
// number of rows shown, and one row per shelf.
Item {
    id: page
    required property VantorView view
    property ArtLru art_cache: null
    readonly property alias model: shelf_model

    ShelvesPageModel {
        id: shelf_model
        view: page.view
        kind: page.view.navigator.section_kind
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
            width: parent.width - 2 * Theme.rem(1.25) - count.width - Theme.rem(0.75)
            spacing: Theme.rem(0.75)

            Rectangle {
                width: 228
                height: 28
                color: Theme.card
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
                    objectName: "shelves-filter"
                    x: Theme.rem(0.625) + 13
                    y: 1
                    width: parent.width - x - 1
                    height: parent.height - 2
                    placeholder: "Filter shelves\u2026"
                    background: Item {}
                    text: shelf_model.filter
                    onTextEdited: shelf_model.filter = text
                    Keys.onEscapePressed: {
                        clear()
                        shelf_model.filter = ""
                        page.forceActiveFocus()
                    }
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
                    color: Theme.card
                    border.width: 1
                    border.color: Theme.border
                    Row {
                        id: orders
                        anchors.centerIn: parent
                        spacing: Theme.rem(0.125)
                        Repeater {
                            model: ["Name", "Releases", "Newest", "Added", "Shuffle"]
                            TextButton {
                                required property string modelData
                                required property int index
                                objectName: "order-" + modelData
                                label: modelData
                                row_height: 24
                                emphasised: shelf_model.order === index
                                onClicked: shelf_model.choose_order(index)
                            }
                        }
                    }
                }
            }
        }

        Kit.Label {
            id: count
            objectName: "shelves-count"
            anchors { right: parent.right; rightMargin: Theme.rem(1.25); top: bar.top }
            height: 28
            mono: true
            size: 11.5
            color: Theme.muted
            text: shelf_model.count_text
        }

        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.border
        }
    }

    ListView {
        id: list
        objectName: "shelves"
        // Its current row's unseen highlight jumps: gliding, it would draw frames for seconds.
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        anchors { left: parent.left; right: parent.right; top: toolbar.bottom; bottom: parent.bottom }
        visible: shelf_model.count > 0
        clip: true
        model: shelf_model
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        ScrollBar.vertical: ScrollBar {}
        // The keyboard: Tab reaches the list, the arrows move its current row, framed in the accent
        // while the list has the keys, and Enter opens it as a click does.
        activeFocusOnTab: true
        keyNavigationEnabled: true
        currentIndex: -1
        highlight: FocusFrame {
            objectName: "shelves-focus"
            shown: list.activeFocus
            fills: false
        }
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
        Keys.onReturnPressed: if (currentIndex >= 0) shelf_model.open_row(currentIndex)
        Keys.onEnterPressed: if (currentIndex >= 0) shelf_model.open_row(currentIndex)
        Keys.onPressed: event => menu_keys.press(event)
        readonly property RowMenuKeys menu_keys: RowMenuKeys { list_view: list }
        delegate: ShelfRow {
            width: ListView.view.width
            shelves: shelf_model
            density: page.view.preferences.density
            art_cache: page.art_cache
            covers_source: page.view.covers
            onChosen: list.menu_keys.hold(index)
            // A genre or a decade has no menu: nothing is made for it.
            onMenu_requested: (row, at) => {
                const shown = shelf_model.open_menu(row)
                if (shown.pin !== undefined) shelf_menu.menu().open_for(shown, at)
            }
        }
        // Only while this page is the one shown: a page on its way out must not write over the next one's.
        onContentYChanged: if (page.view.navigator.route === "shelves") page.view.navigator.note_scroll(contentY, indexAt(0, contentY))
    }

    // The entry's scroll comes back when the page is made for it, and when another entry of the
    // same page is shown.
    function scroll_to(offset) {
        list.contentY = Math.min(offset, Math.max(0, list.contentHeight - list.height))
    }
    Component.onCompleted: Qt.callLater(() => scroll_to(view.navigator.restore_offset))
    Connections {
        target: page.view.navigator
        function onScroll_restore_requested(offset) { page.scroll_to(offset) }
    }

    Column {
        objectName: "shelves-empty"
        visible: shelf_model.count === 0
        anchors.centerIn: list
        spacing: Theme.rem(0.625)
        IconImage {
            anchors.horizontalCenter: parent.horizontalCenter
            icon: Icon.Disc
            size: 28
            color: Theme.alpha(Theme.muted, 0.45)
        }
        Kit.Label {
            objectName: "shelves-empty-title"
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: Theme.display_family
            size: 20
            font.weight: Font.Bold
            text: shelf_model.empty_title
        }
        Kit.Label {
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: Theme.display_family
            size: 13
            color: Theme.muted
            text: shelf_model.empty_text
        }
    }

    LazyMenu {
        id: shelf_menu
        sourceComponent: PopupMenu {
            id: menu
            objectName: "shelf-menu"
            property var shown: ({})

            /// Shows `entries`, what the model's `open_menu` offers for the row, at `at` in the window.
            function open_for(entries, at) {
                shown = entries
                const local = page.mapFromItem(null, at.x, at.y)
                popup(page, local.x, local.y)
            }

            PopupMenuItem {
                objectName: "menu-pin"
                label: menu.shown.pin || ""
                onTriggered: shelf_model.toggle_menu_pin()
            }
            PopupMenuItem {
                objectName: "menu-keep"
                visible: menu.shown.offline === true
                height: visible ? implicitHeight : 0
                label: menu.shown.keep || ""
                onTriggered: shelf_model.toggle_menu_keep()
            }
        }
    }
}
