import QtQuick
import Vantor

// The menu of one album: the right-click menu of its cards, or with `page_menu` the "⋯" menu of
// its page, which offers the queue entries only while the tracks are known. It acts on a copy of
// the album taken when it opens.
PopupMenu {
    id: menu
    required property VantorView view
    property bool page_menu: false
    property bool tracks_loaded: false
    property var shown: ({})
    objectName: page_menu ? "album-page-menu" : "album-menu"

    AlbumActions {
        id: actions
        view: menu.view
    }

    function open_for(album_id, item, x, y) {
        shown = actions.open_menu(album_id)
        if (shown.artists === undefined) return
        popup(item, x, y)
    }

    readonly property bool play_items: !page_menu
    readonly property bool queue_first: page_menu && tracks_loaded

    PopupMenuItem { objectName: "album-menu-play"; visible: menu.play_items; height: visible ? implicitHeight : 0; label: "Play album"; onTriggered: actions.menu_action("play") }
    PopupMenuItem { objectName: "album-menu-shuffle"; visible: menu.play_items; height: visible ? implicitHeight : 0; label: "Shuffle album"; onTriggered: actions.menu_action("shuffle") }
    PopupMenuItem { objectName: "album-menu-similar"; visible: menu.play_items; height: visible ? implicitHeight : 0; label: "Play similar"; onTriggered: actions.menu_action("similar") }
    MenuSeparator { visible: menu.play_items; height: visible ? implicitHeight : 0 }
    PopupMenuItem { objectName: "album-menu-next"; visible: menu.play_items || menu.queue_first; height: visible ? implicitHeight : 0; label: "Play next"; onTriggered: actions.menu_action("play_next") }
    PopupMenuItem { objectName: "album-menu-queue"; visible: menu.play_items || menu.queue_first; height: visible ? implicitHeight : 0; label: "Add to queue"; onTriggered: actions.menu_action("queue") }
    PopupMenuItem { objectName: "album-menu-page-similar"; visible: menu.queue_first; height: visible ? implicitHeight : 0; label: "Play similar"; onTriggered: actions.menu_action("similar") }
    MenuSeparator { visible: menu.queue_first; height: visible ? implicitHeight : 0 }
    // Adding to a playlist comes with the playlists themselves.
    PlaylistSubmenu {
        objectName: "album-menu-playlists"
        new_label: "+ New playlist with album\u2026"
        playlists: menu.shown.playlists || []
        onPicked: index => actions.menu_action("playlist", index)
    }
    MenuSeparator {}
    PopupMenuItem { objectName: "album-menu-keep"; label: menu.shown.keep || ""; onTriggered: actions.menu_action("offline") }
    PopupMenuItem {
        objectName: "album-menu-favourite-page"
        visible: menu.page_menu
        height: visible ? implicitHeight : 0
        label: menu.shown.favourite ? "Remove favourite" : "Favourite album"
        onTriggered: actions.menu_action("favourite")
    }
    PopupMenuItem { objectName: "album-menu-edit"; label: "Edit metadata\u2026"; onTriggered: actions.menu_action("edit") }
    PopupMenuItem {
        objectName: "album-menu-favourite"
        visible: !menu.page_menu
        height: visible ? implicitHeight : 0
        label: menu.shown.favourite ? "Remove favourite" : "Favourite album"
        onTriggered: actions.menu_action("favourite")
    }
    PopupMenuItem {
        id: open_page
        objectName: "album-menu-open"
        visible: !menu.page_menu
        height: visible ? implicitHeight : 0
        label: "Open album page"
        onTriggered: actions.menu_action("open")
    }
    Instantiator {
        model: menu.page_menu ? [] : menu.shown.artists || []
        delegate: PopupMenuItem {
            required property int index
            required property string modelData
            objectName: "album-menu-artist-" + index
            label: modelData
            onTriggered: actions.menu_action("artist", index)
        }
        onObjectAdded: (index, item) => menu.insertItem(menu.artists_at() + index, item)
        onObjectRemoved: (index, item) => menu.removeItem(item)
    }
    PopupMenuItem {
        id: go_label
        objectName: "album-menu-label"
        visible: !menu.page_menu && label.length > 0
        height: visible ? implicitHeight : 0
        label: menu.shown.label || ""
        onTriggered: actions.menu_action("label")
    }
    RatingSubmenu {
        objectName: "album-menu-rate"
        onRated: rating => actions.menu_action("rate", rating)
    }
    MenuSeparator {}
    PopupMenuItem { objectName: "album-menu-copy"; label: "Copy album info"; onTriggered: actions.menu_action("copy") }

    // The artists' entries go right after "Open album page".
    function artists_at() {
        for (let i = 0; i < count; ++i) {
            if (itemAt(i) === open_page) return i + 1
        }
        return count
    }
}
