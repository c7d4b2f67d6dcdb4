import QtQuick
import Vantor

// The menu of a playlist row, made from a copy of the row taken when it opens.
PopupMenu {
    id: menu
    required property PlaylistsIndexModel playlists
    property var shown: ({})
    objectName: "playlist-row-menu"

    function open_for(row, at) {
        shown = playlists.open_menu(row)
        const local = parent.mapFromItem(null, at.x, at.y)
        popup(parent, local.x, local.y)
    }

    PopupMenuItem { objectName: "pl-menu-play"; label: "Play playlist"; onTriggered: menu.playlists.menu_action("play") }
    PopupMenuItem { objectName: "pl-menu-shuffle"; label: "Shuffle playlist"; onTriggered: menu.playlists.menu_action("shuffle") }
    PopupMenuItem { objectName: "pl-menu-next"; label: "Play next"; onTriggered: menu.playlists.menu_action("next") }
    PopupMenuItem { objectName: "pl-menu-queue"; label: "Add to queue"; onTriggered: menu.playlists.menu_action("queue") }
    MenuSeparator {}
    PopupMenuItem { objectName: "pl-menu-keep"; label: menu.shown.keep || ""; onTriggered: menu.playlists.menu_action("keep") }
    PopupMenuItem { objectName: "pl-menu-pin"; label: menu.shown.pin || ""; onTriggered: menu.playlists.menu_action("pin") }
    PopupMenuItem {
        objectName: "pl-menu-rename"
        visible: menu.shown.editable === true
        height: visible ? implicitHeight : 0
        label: "Rename playlist\u2026"
        onTriggered: menu.playlists.menu_action("rename")
    }
    PopupMenuItem {
        objectName: "pl-menu-delete"
        visible: menu.shown.editable === true
        height: visible ? implicitHeight : 0
        label: "Delete playlist\u2026"
        onTriggered: menu.playlists.menu_action("delete")
    }
}
