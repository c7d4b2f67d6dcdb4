import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The queue drawer at the right of the window: the queue or the recently played, their header
// buttons, and the rows. Library tracks and albums dropped on it join the end of the queue.
Rectangle {
    id: drawer
    required property VantorView view
    property ArtLru art_cache: null
    readonly property QueueDrawerModel model: drawer_model
    readonly property bool on_queue: drawer_model.tab === 0
    readonly property int count: on_queue ? drawer_model.queue_rows.count : drawer_model.history_rows.count

    objectName: "queue-drawer"
    width: 352
    color: Theme.surface

    QueueDrawerModel {
        id: drawer_model
        view: drawer.view
    }

    // Each opening fades the drawer in, the first as it is made; it keeps its tab and lists while closed.
    onVisibleChanged: if (visible) fade.restart()
    Component.onCompleted: if (visible) fade.restart()
    FadeIn {
        id: fade
        panel: drawer
        from_opacity: 0.35
        running: false
    }

    DropArea {
        id: library_drop
        anchors.fill: parent
        keys: ["library-item"]
        onDropped: drop => {
            drawer_model.drop_library_item(drop.source.album_id, drop.source.track_id)
            drop.accept()
        }
    }

    Rectangle {
        width: library_drop.containsDrag ? 2 : 1
        height: parent.height
        z: 3
        color: library_drop.containsDrag ? Theme.accent : Theme.border
    }

    Column {
        x: 1
        width: parent.width - 1
        height: parent.height

        Item {
            id: header
            width: parent.width
            height: 48
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: Theme.border
            }
            Row {
                anchors { left: parent.left; leftMargin: Theme.rem(0.875); verticalCenter: parent.verticalCenter }
                spacing: Theme.rem(0.125)
                OptionButton {
                    objectName: "q-tab-next"
                    label: "Queue \u00b7 " + drawer_model.queue_rows.count
                    selected: drawer.on_queue
                    onClicked: drawer_model.tab = 0
                }
                OptionButton {
                    objectName: "q-tab-hist"
                    label: "History \u00b7 " + drawer_model.history_rows.count
                    selected: !drawer.on_queue
                    onClicked: drawer_model.tab = 1
                }
            }
            Row {
                anchors { right: parent.right; rightMargin: Theme.rem(0.875); verticalCenter: parent.verticalCenter }
                spacing: Theme.rem(0.25)
                TextButton {
                    objectName: "queue-save-pl"
                    visible: drawer.on_queue && drawer.count > 0
                    label: "Save"
                    row_height: 24
                    side_padding: Theme.rem(0.5)
                    onClicked: drawer_model.save_queue()
                }
                TextButton {
                    objectName: "queue-clear"
                    visible: drawer.on_queue && drawer.count > 0
                    label: "Clear"
                    row_height: 24
                    side_padding: Theme.rem(0.5)
                    onClicked: drawer_model.clear_queue()
                }
                TextButton {
                    objectName: "hist-clear"
                    visible: !drawer.on_queue && drawer.count > 0
                    label: "Clear"
                    row_height: 24
                    side_padding: Theme.rem(0.5)
                    onClicked: drawer_model.clear_history()
                }
                Item {
                    objectName: "queue-close"
                    width: 24
                    height: 24
                    IconImage {
                        anchors.centerIn: parent
                        icon: Icon.Close
                        size: 13
                        color: close_area.containsMouse ? Theme.text : Theme.muted
                    }
                    ClickArea {
                        id: close_area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: drawer.view.navigator.toggle_queue()
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: "Close queue"
                }
            }
        }

        Item {
            id: summary
            objectName: "queue-summary"
            visible: drawer.on_queue && drawer_model.total_text.length > 0
            width: parent.width
            height: visible ? Math.round(summary_count.implicitHeight + 2 * Theme.rem(0.25)) : 0
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: Theme.alpha(Theme.border, 0.6)
            }
            Kit.Label {
                id: summary_count
                anchors { left: parent.left; leftMargin: Theme.rem(1); verticalCenter: parent.verticalCenter }
                mono: true
                size: 10
                text: drawer_model.queue_rows.count + " tracks"
                color: Theme.muted
            }
            Kit.Label {
                objectName: "queue-total"
                anchors { right: parent.right; rightMargin: Theme.rem(1); verticalCenter: parent.verticalCenter }
                mono: true
                size: 10
                text: drawer_model.total_text
                color: Theme.muted
            }
        }

        Item {
            width: parent.width
            height: parent.height - header.height - summary.height

            ListView {
                id: queue_list
                objectName: "queue-list"
                // Its current row's unseen highlight jumps: gliding, it would draw frames for seconds.
                highlightMoveDuration: 0
                highlightResizeDuration: 0
                anchors.fill: parent
                visible: drawer.on_queue && drawer.count > 0
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: drawer.on_queue ? drawer_model.queue_rows : null
                ScrollBar.vertical: ScrollBar {}
                // The keyboard: Tab reaches the list, the arrows move its current row, framed in the accent
                // while the list has the keys, and Enter plays it as a click does.
                activeFocusOnTab: true
                keyNavigationEnabled: true
                currentIndex: -1
                highlight: FocusFrame {
                    objectName: "queue-focus"
                    shown: queue_list.activeFocus
                    fills: false
                }
                onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                Keys.onReturnPressed: if (currentIndex >= 0) drawer_model.play(currentIndex, currentItem.track_id)
                Keys.onEnterPressed: if (currentIndex >= 0) drawer_model.play(currentIndex, currentItem.track_id)
                Keys.onPressed: event => queue_menu_keys.press(event)
                readonly property RowMenuKeys menu_keys: RowMenuKeys { id: queue_menu_keys; list_view: queue_list }
                delegate: QueueRow {
                    width: queue_list.width
                    height: drawer.model.row_height
                    drawer_model: drawer.model
                    ghost: row_ghost
                    playing: drawer.model.playing
                    art_cache: drawer.art_cache
                    onChosen: queue_menu_keys.hold(index)
                    onMenu_requested: (row, at) => menu.open_for(false, row, at)
                }
            }

            ListView {
                id: history_list
                objectName: "history-list"
                // Its current row's unseen highlight jumps: gliding, it would draw frames for seconds.
                highlightMoveDuration: 0
                highlightResizeDuration: 0
                anchors.fill: parent
                visible: !drawer.on_queue && drawer.count > 0
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: drawer.on_queue ? null : drawer_model.history_rows
                ScrollBar.vertical: ScrollBar {}
                // The keyboard: Tab reaches the list, the arrows move its current row, framed in the accent
                // while the list has the keys, and Enter plays it as a click does.
                activeFocusOnTab: true
                keyNavigationEnabled: true
                currentIndex: -1
                highlight: FocusFrame {
                    objectName: "history-focus"
                    shown: history_list.activeFocus
                    fills: false
                }
                onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                Keys.onReturnPressed: if (currentIndex >= 0) drawer_model.play_history(currentIndex, false)
                Keys.onEnterPressed: if (currentIndex >= 0) drawer_model.play_history(currentIndex, false)
                Keys.onPressed: event => history_menu_keys.press(event)
                readonly property RowMenuKeys menu_keys: RowMenuKeys { id: history_menu_keys; list_view: history_list }
                delegate: HistoryRow {
                    width: history_list.width
                    height: drawer.model.row_height
                    drawer_model: drawer.model
                    art_cache: drawer.art_cache
                    onChosen: history_menu_keys.hold(index)
                    onMenu_requested: (row, at) => menu.open_for(true, row, at)
                }
            }

            Column {
                objectName: "queue-empty"
                visible: drawer.count === 0
                anchors.centerIn: parent
                width: parent.width - 2 * Theme.rem(1.75)
                spacing: Theme.rem(0.5)
                IconImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    icon: drawer.on_queue ? Icon.PlayNext : Icon.History
                    size: 24
                    color: Theme.alpha(Theme.muted, 0.45)
                }
                Kit.Label {
                    objectName: "queue-empty-title"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.heading_family
                    size: 17
                    font.weight: Font.Bold
                    text: drawer.on_queue ? "Queue is empty" : "No history yet"
                }
                Kit.Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.display_family
                    size: Theme.rem(0.75)
                    text: drawer.on_queue ? "Add albums or tracks to start a queue."
                                          : "Recently played tracks will appear here."
                    color: Theme.muted
                }
            }
        }
    }

    DragGhost {
        id: row_ghost
        property int from_index: -1
        property string from_id
        property Item source_area: null
        visible: Drag.active
        z: 10
        Drag.active: source_area !== null && source_area.drag.active
        Drag.keys: ["queue-row"]
    }

    QueueMenu {
        id: menu
        model: drawer_model
    }
}
