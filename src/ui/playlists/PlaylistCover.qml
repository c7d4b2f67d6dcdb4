import QtQuick
import Vantor

// A playlist's square: four album covers as a mosaic, else the first cover alone, else the
// playlist icon. Never shrinks.
Rectangle {
    id: cover
    required property var paths
    required property ArtLru art_cache
    property real side: 46

    width: side
    height: side
    clip: true
    color: Theme.surface
    border.width: 1
    border.color: Theme.border

    IconImage {
        visible: cover.paths.length === 0
        anchors.centerIn: parent
        icon: Icon.Playlist
        size: Math.max(16, Math.min(44, cover.side * 0.42))
        color: Theme.alpha(Theme.muted, 0.55)
    }

    CoverImage {
        visible: cover.paths.length > 0 && cover.paths.length < 4 && cover.art_cache !== null
        anchors.fill: parent
        anchors.margins: 1
        cache: cover.art_cache
        source: visible ? cover.paths[0] : ""
    }

    Grid {
        visible: cover.paths.length === 4 && cover.art_cache !== null
        anchors.fill: parent
        anchors.margins: 1
        columns: 2
        Repeater {
            model: visible ? cover.paths : []
            CoverImage {
                required property string modelData
                width: (cover.side - 2) / 2
                height: (cover.side - 2) / 2
                cache: cover.art_cache
                source: modelData
            }
        }
    }
}
