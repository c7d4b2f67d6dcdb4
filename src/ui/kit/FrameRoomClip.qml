import QtQuick
import Vantor

// A clip of its parent's box for a line of links, which leaves the frame of the keys on a link its
// room around the box: what it holds lies where it would in the parent, and is cut only past that room.
Item {
    id: clip_box
    default property alias content: holder.data
    readonly property real room: KeyboardUse.frame_room
    x: -room
    y: -room
    width: parent ? parent.width + 2 * room : 0
    height: parent ? parent.height + 2 * room : 0
    clip: true

    Item {
        id: holder
        x: clip_box.room
        y: clip_box.room
        width: clip_box.width - 2 * clip_box.room
        height: clip_box.height - 2 * clip_box.room
    }
}
