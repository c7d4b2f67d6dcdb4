import QtQuick
import Vantor

// What a library track or album carries while it is dragged: a ghost under the pointer, "♪ title"
// or "◉ name", whose drop hands the album id or the track id to the target (the queue drawer).
// The source moves it with its MouseArea's `drag.target` and calls `Drag.drop()` on release.
DragGhost {
    id: ghost
    property string album_id
    property string track_id
    property Item source_area: null

    visible: Drag.active
    z: 100
    Drag.active: source_area !== null && source_area.drag.active
    Drag.keys: ["library-item"]
    Drag.hotSpot.x: 0
    Drag.hotSpot.y: 0
}
