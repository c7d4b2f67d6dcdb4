import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The bar's seek line: the playing track's waveform, or a plain line until it is known. A press
// seeks where it lands and the drag follows the pointer anywhere; the release seeks once.
Item {
    id: line
    required property NowPlayingModel model
    readonly property bool dragging: canvas.dragging
    readonly property SeekCanvas canvas: canvas

    implicitHeight: 28

    SeekCanvas {
        id: canvas
        objectName: "np-seek-canvas"
        anchors.fill: parent
        played: line.model.played
        hover: line.model.hover
        duration: line.model.duration
        peaks: line.model.peaks
        played_color: Theme.accent
        rest_color: Theme.alpha(Theme.text, 0.2)
        hover_line_color: Theme.alpha(Theme.text, 0.7)
        emphasized: dragging
        onDrag_started: fraction => line.model.begin_seek(fraction)
        onDragged: fraction => line.model.drag_seek(fraction)
        onDrag_ended: line.model.end_drag()
        onHovered: fraction => line.model.hover_seek(fraction)
    }

    // The time under the pointer, kept inside the line at its ends.
    Rectangle {
        objectName: "np-seek-tip"
        visible: line.model.hover >= 0 && line.model.duration > 0
        x: Math.min(Math.max(line.model.hover, 0.04), 0.96) * line.width - 24
        y: -24
        width: 48
        height: 19
        color: Theme.raised
        border.width: 1
        border.color: Theme.border

        Rectangle {
            z: -1
            x: 4
            y: 4
            width: parent.width
            height: parent.height
            color: Theme.shadow
        }

        Kit.Label {
            anchors.centerIn: parent
            mono: true
            size: 10
            font.weight: Font.DemiBold
            text: line.model.hover_text
        }
    }
}
