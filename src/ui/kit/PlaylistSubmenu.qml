import QtQuick
import Vantor

// The "Add to playlist" submenu: a new playlist, then one entry per playlist with its track count.
// The owner hears which entry was picked: -1 for the new one.
PopupMenu {
    id: submenu
    property string new_label: "+ New playlist\u2026"
    property var playlists: []
    signal picked(int index)
    title: "Add to playlist"

    PopupMenuItem {
        objectName: "playlist-new"
        label: submenu.new_label
        onTriggered: submenu.picked(-1)
    }
    MenuSeparator {
        visible: submenu.playlists.length > 0
        height: visible ? implicitHeight : 0
    }
    Instantiator {
        model: submenu.playlists
        delegate: PopupMenuItem {
            required property int index
            required property string modelData
            objectName: "playlist-" + index
            label: modelData
            onTriggered: submenu.picked(index)
        }
        onObjectAdded: (index, item) => submenu.insertItem(index + 2, item)
        onObjectRemoved: (index, item) => submenu.removeItem(item)
    }
}
