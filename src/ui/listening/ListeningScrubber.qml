import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The page's large seek control: the playing track's waveform, 68 px high, with the time under
// the pointer above it, then the elapsed time and the total (or remaining) time. A press seeks
// where it lands and the drag follows the pointer anywhere; the release seeks once.
Item {
    id: scrubber
    required property ListeningModel model

    implicitHeight: parts.implicitHeight

    Column {
        id: parts
        width: scrubber.width
        // In whole pixels, so that the waveform lies on whole pixels where the pane below draws it.
        topPadding: Math.round(Theme.rem(1))
        spacing: Math.round(Theme.rem(0.5))

        Item {
            id: wave
            width: scrubber.width
            height: 68

            SeekCanvas {
                id: canvas
                objectName: "ls-waveform"
                anchors.fill: parent
                played: scrubber.model.played
                hover: scrubber.model.hover
                duration: scrubber.model.duration
                peaks: scrubber.model.peaks
                played_color: Theme.accent
                rest_color: Theme.alpha(Theme.text, 0.18)
                hover_line_color: Theme.alpha(Theme.text, 0.75)
                emphasized: dragging
                onDrag_started: fraction => scrubber.model.begin_seek(fraction)
                onDragged: fraction => scrubber.model.drag_seek(fraction)
                onDrag_ended: scrubber.model.end_seek()
                onHovered: fraction => scrubber.model.hover_seek(fraction)
            }

            Rectangle {
                objectName: "ls-waveform-tip"
                visible: scrubber.model.hover >= 0 && scrubber.model.duration > 0
                x: Math.min(Math.max(scrubber.model.hover, 0.04), 0.96) * parent.width - 24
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
                    text: scrubber.model.hover_text
                }
            }
        }

        Item {
            id: times
            width: scrubber.width
            height: elapsed.implicitHeight

            // The times keep the width of what they show while a pane draws it in their place.
            TextMetrics {
                id: elapsed_metrics
                font: elapsed.font
                text: scrubber.model.elapsed_text
            }
            TextMetrics {
                id: total_metrics
                font: total.font
                text: scrubber.model.total_text
            }

            Kit.Label {
                id: elapsed
                objectName: "ls-elapsed"
                width: Math.ceil(elapsed_metrics.advanceWidth)
                elide: Text.ElideNone
                mono: true
                size: 12
                color: Theme.muted
                Accessible.name: scrubber.model.elapsed_text
            }
            LinkText {
                id: total
                objectName: "ls-rem-toggle"
                anchors.right: parent.right
                width: Math.ceil(total_metrics.advanceWidth)
                elide: Text.ElideNone
                mono: true
                size: 12
                rest_color: Theme.muted
                font.underline: false
                copied_text: scrubber.model.total_text
                Accessible.name: scrubber.model.total_text
                onActivated: scrubber.model.toggle_remaining()
            }
        }
    }

    // The waveform and the times are all that moves while a track plays: where OpenGL runs on the
    // processor they draw in a pane of their own, so that a step draws only them.
    LivePane {
        y: wave.y
        width: scrubber.width
        height: times.y + times.height - wave.y
        color: Theme.background
        canvas: canvas
        LiveText { target: elapsed; text: scrubber.model.elapsed_text }
        LiveText { target: total; text: scrubber.model.total_text }
    }
}
