import QtQuick
import Vantor

// The context menu of a track row, made from a copy of the row taken when it opens.
PopupMenu {
    id: menu
    required property TrackRows rows
    property var shown: ({})
    objectName: "track-menu"

    function open_for(row, at) {
        shown = rows.open_menu(row)
        const local = parent.mapFromItem(null, at.x, at.y)
        popup(parent, local.x, local.y)
    }

    PopupMenuItem { objectName: "menu-play"; label: "Play track"; onTriggered: menu.rows.menu_action("play") }
    PopupMenuItem { objectName: "menu-preview"; label: menu.shown.preview || ""; onTriggered: menu.rows.menu_action("preview") }
    PopupMenuItem { objectName: "menu-similar"; label: "Play similar"; onTriggered: menu.rows.menu_action("similar") }
    MenuSeparator {}
    PopupMenuItem { objectName: "menu-play-next"; label: "Play next"; onTriggered: menu.rows.menu_action("play_next") }
    PopupMenuItem { objectName: "menu-queue"; label: "Add to queue"; onTriggered: menu.rows.menu_action("queue") }
    PlaylistSubmenu {
        objectName: "menu-playlists"
        playlists: menu.shown.playlists || []
        onPicked: index => menu.rows.menu_action("playlist", index)
    }
    PopupMenuItem {
        objectName: "menu-remove-from-playlist"
        visible: menu.shown.playlist_row === true
        height: visible ? implicitHeight : 0
        label: "Remove from playlist"
        onTriggered: menu.rows.menu_action("remove_from_playlist")
    }
    PopupMenuItem {
        objectName: "menu-move-to-top"
        visible: menu.shown.move_to_top === true
        height: visible ? implicitHeight : 0
        label: "Move to top"
        onTriggered: menu.rows.menu_action("move_to_top")
    }
    MenuSeparator {}
    PopupMenuItem { objectName: "menu-edit"; label: "Edit metadata\u2026"; onTriggered: menu.rows.menu_action("edit") }
    PopupMenuItem {
        objectName: "menu-favourite"
        label: menu.shown.favourite ? "Remove favourite" : "Favourite track"
        onTriggered: menu.rows.menu_action("favourite")
    }
    PopupMenu {
        objectName: "menu-rate"
        title: "Rate"
        PopupMenuItem { objectName: "menu-rate-5"; label: "\u2605\u2605\u2605\u2605\u2605"; onTriggered: menu.rows.menu_action("rate", 5) }
        PopupMenuItem { objectName: "menu-rate-4"; label: "\u2605\u2605\u2605\u2605"; onTriggered: menu.rows.menu_action("rate", 4) }
        PopupMenuItem { objectName: "menu-rate-3"; label: "\u2605\u2605\u2605"; onTriggered: menu.rows.menu_action("rate", 3) }
        PopupMenuItem { objectName: "menu-rate-2"; label: "\u2605\u2605"; onTriggered: menu.rows.menu_action("rate", 2) }
        PopupMenuItem { objectName: "menu-rate-1"; label: "\u2605"; onTriggered: menu.rows.menu_action("rate", 1) }
        PopupMenuItem { objectName: "menu-rate-0"; label: "Clear"; onTriggered: menu.rows.menu_action("rate", 0) }
    }
    PopupMenuItem {
        id: open_album
        objectName: "menu-album"
        label: "Open album"
        visible: menu.shown.album === true
        height: visible ? implicitHeight : 0
        onTriggered: menu.rows.menu_action("album")
    }
    Instantiator {
        model: menu.shown.artists || []
        delegate: PopupMenuItem {
            required property int index
            required property string modelData
            objectName: "menu-artist-" + index
            label: modelData
            onTriggered: menu.rows.menu_action("artist", index)
        }
        onObjectAdded: (index, item) => menu.insert_after(open_album, index, item)
        onObjectRemoved: (index, item) => menu.removeItem(item)
    }
    PopupMenuItem {
        objectName: "menu-label"
        label: menu.shown.label || ""
        visible: label.length > 0
        height: visible ? implicitHeight : 0
        onTriggered: menu.rows.menu_action("label")
    }
    MenuSeparator {}
    PopupMenuItem { objectName: "menu-copy"; label: "Copy track info"; onTriggered: menu.rows.menu_action("copy") }
}
