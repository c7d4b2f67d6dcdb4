import QtQuick
import Vantor

// The menu of a queue or history row, made from a copy of the row taken when it opens.
PopupMenu {
    id: menu
    required property QueueDrawerModel model
    property var shown: ({})
    property bool history: false
    objectName: "queue-menu"

    function open_for(history_row, row, at) {
        history = history_row
        shown = model.open_menu(history_row, row)
        const local = parent.mapFromItem(null, at.x, at.y)
        popup(parent, local.x, local.y)
    }

    PopupMenuItem { objectName: "qmenu-play"; label: "Play now"; onTriggered: menu.model.menu_action("play") }
    PopupMenuItem {
        objectName: "qmenu-top"
        label: "Move to top"
        visible: !menu.history
        height: visible ? implicitHeight : 0
        onTriggered: menu.model.menu_action("top")
    }
    PopupMenuItem {
        objectName: "qmenu-queue"
        label: "Add to queue"
        visible: menu.history
        height: visible ? implicitHeight : 0
        onTriggered: menu.model.menu_action("queue")
    }
    PopupMenuItem { objectName: "qmenu-similar"; label: "Play similar"; onTriggered: menu.model.menu_action("similar") }
    PlaylistSubmenu {
        objectName: "qmenu-playlists"
        playlists: menu.shown.playlists || []
        onPicked: index => menu.model.menu_action("playlist", index)
    }
    MenuSeparator {}
    PopupMenuItem { objectName: "qmenu-edit"; label: "Edit metadata\u2026"; onTriggered: menu.model.menu_action("edit") }
    PopupMenuItem {
        id: open_album
        objectName: "qmenu-album"
        label: "Open album"
        visible: menu.shown.album === true
        height: visible ? implicitHeight : 0
        onTriggered: menu.model.menu_action("album")
    }
    Instantiator {
        model: menu.shown.artists || []
        delegate: PopupMenuItem {
            required property int index
            required property string modelData
            objectName: "qmenu-artist-" + index
            label: modelData
            onTriggered: menu.model.menu_action("artist", index)
        }
        onObjectAdded: (index, item) => menu.insert_after(open_album, index, item)
        onObjectRemoved: (index, item) => menu.removeItem(item)
    }
    MenuSeparator {
        visible: !menu.history
        height: visible ? implicitHeight : 0
    }
    PopupMenuItem {
        objectName: "qmenu-remove"
        label: "Remove \"" + (menu.shown.title || "") + "\""
        visible: !menu.history
        height: visible ? implicitHeight : 0
        onTriggered: menu.model.menu_action("remove")
    }
}
