import QtQuick
import Vantor

// The press area of a library album or track that also drags it to the queue drawer: past a few
// pixels the press becomes a drag of `ghost`, and a release drops it where it is. Without a ghost
// it is a plain area. The owner adds its own click handling.
MouseArea {
    id: area
    property LibraryDrag ghost: null
    /// One of the two: what the drop hands over.
    property string album_id
    property string track_id
    /// "◉ name" of an album, "♪ title" of a track.
    property string drag_label

    preventStealing: ghost !== null
    drag.target: ghost
    drag.threshold: 6
    onPressed: mouse => {
        if (!ghost || mouse.button !== Qt.LeftButton) return
        const at = mapToItem(ghost.parent, mouse.x, mouse.y)
        ghost.x = at.x
        ghost.y = at.y
        ghost.album_id = album_id
        ghost.track_id = track_id
        ghost.label = drag_label
        ghost.source_area = area
    }
    onReleased: if (ghost && drag.active) ghost.Drag.drop()
}
