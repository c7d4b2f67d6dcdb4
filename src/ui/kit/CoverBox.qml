import QtQuick
import Vantor

// A small square cover in a bordered box, as the rows of lists show it. Until the cover is decoded,
// and where there is none, the box shows the record's mark.
Rectangle {
    id: box
    required property ArtLru cache
    property string source
    property real side: 34

    width: side
    height: side
    color: Theme.surface
    border.width: 1
    border.color: Theme.border

    CoverMark {
        visible: !art.ready
    }
    CoverImage {
        id: art
        anchors { fill: parent; margins: 1 }
        cache: box.cache
        source: box.source
    }
}
