import QtQuick
import Vantor

// The main window: the sidebar and the page between the navigation bar and the status bar, the
// overlays above them in a fixed order, and the toast above everything.
Item {
    id: root
    required property VantorView view
    /// The window's one cache of decoded covers, shared by the bar and every page.
    property ArtLru art_cache: null
    readonly property Navigator navigator: view.navigator
    readonly property alias dispatcher: keys

    objectName: "root"
    focus: true

    /// Makes ahead, while the window has nothing else to do, the pages that are kept once made.
    function prepare_pages() { page_host.prepare_search() }

    // The window's background is the colour it is cleared to before each frame: a rectangle under
    // everything would be filled again in every frame, which without a graphics card costs as much
    // as the rest of a frame of the playing window.
    Binding {
        target: root.Window.window
        property: "color"
        value: Theme.background
        when: root.Window.window !== null
    }

    ShellState {
        id: shell
        view: root.view
    }

    KeyDispatcher {
        id: keys
        objectName: "key-dispatcher"
        view: root.view
        window: root.Window.window
    }

    // What a right click copies is said in this window's toast.
    Binding {
        target: Clipboard
        property: "notices"
        value: root.view.notices
    }

    Connections {
        target: root.navigator
        function onRoot_focus_requested() { root.forceActiveFocus() }
        function onOverlays_changed() { Qt.callLater(root.keep_keys_in_sight) }
    }

    // Each overlay borrows the keys as it opens and gives them back as it closes; where they are
    // left with nothing that shows, the window takes them.
    function keep_keys_in_sight() {
        const focused = Window.activeFocusItem
        if (focused === null || focused === Window.window.contentItem || !focused.visible) root.forceActiveFocus()
    }

    Column {
        anchors.fill: parent

        Row {
            id: main_row
            width: parent.width
            height: parent.height - bar.height - (status_bar.visible ? status_bar.height : 0)

            Sidebar {
                id: sidebar
                view: root.view
                shell: shell
                width: shell.sidebar_width
                height: parent.height
            }

            Column {
                width: main_row.width - sidebar.width - (queue_drawer.visible ? queue_drawer.width : 0)
                height: parent.height

                NavBar {
                    id: nav_bar
                    view: root.view
                    shell: shell
                    width: parent.width
                }

                PageHost {
                    id: page_host
                    view: root.view
                    art_cache: root.art_cache
                    width: parent.width
                    height: parent.height - nav_bar.height
                }
            }

            // Made the first time it opens, and kept from then on with its tab and lists.
            Loader {
                id: queue_drawer
                active: root.navigator.queue_open || item !== null
                visible: root.navigator.queue_open
                height: parent.height
                sourceComponent: QueueDrawer {
                    view: root.view
                    art_cache: root.art_cache
                }
            }
        }

        NowPlayingBar {
            id: bar
            view: root.view
            art_cache: root.art_cache
            width: parent.width
            queue_open: root.navigator.queue_open
            on_listening_page: root.navigator.route === "listening"
            onNavigate: target => root.navigator.navigate_to(target)
            onToggle_listening: root.navigator.toggle_listening()
            onToggle_queue: root.navigator.toggle_queue()
            onOpen_equalizer: root.navigator.open_equalizer()
            onEdit_metadata: track_id => root.view.edit_track_metadata(track_id)
        }

        StatusBar {
            id: status_bar
            view: root.view
            width: parent.width
        }
    }

    // While the signal panel is open, a press anywhere over the main row closes it. The panel rises
    // from the bar over the main row: a press on it passes through to its own controls.
    MouseArea {
        objectName: "signal-backdrop"
        x: main_row.x
        y: main_row.y
        width: main_row.width
        height: main_row.height
        visible: root.view.playback_clock.signal_open
        onPressed: mouse => {
            const panel = bar.signal_panel
            if (panel && panel.contains(mapToItem(panel, mouse.x, mouse.y))) {
                mouse.accepted = false
                return
            }
            root.view.playback_clock.close_signal_panel()
        }
    }

    // The overlays stack in this order whatever their own files say, so that two open at once
    // always meet the same way: the palette lowest, the offline question highest, the toast above all.
    CommandPalette {
        z: 10
        view: root.view
        dispatcher: keys
        art_cache: root.art_cache
    }

    ShortcutsModal {
        z: 20
        navigator: root.navigator
        shell: shell
    }

    EqualizerModal {
        z: 30
        navigator: root.navigator
        view: root.view
    }

    PlaylistModal {
        z: 40
        dialog: root.view.playlist_dialog
    }

    Connections {
        target: root.view.playlist_dialog
        function onFocus_requested(name_field) { if (!root.view.playlist_dialog.open) root.forceActiveFocus() }
    }

    ServerDialog {
        z: 50
        view: root.view
    }

    TagEditorModal {
        z: 60
        editor: root.view.tag_editor
    }

    Connections {
        target: root.view.tag_editor
        function onClosed() { root.forceActiveFocus() }
    }

    OfflineModal {
        z: 70
        view: root.view
    }

    Connections {
        target: root.view.offline
        function onConfirm_changed() {
            if (!root.view.offline.confirm_open) root.forceActiveFocus()
        }
    }

    ToastPill {
        z: 100
        notices: root.view.notices
    }
}
