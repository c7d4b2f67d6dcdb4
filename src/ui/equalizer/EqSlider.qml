import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// One vertical gain slider: its value above, the track, its label below. A press sets the gain
// under the pointer and drags on from there, anywhere in the window; a double press zeroes it. Tab
// reaches the track, whose arrows, Page Up and Down, Home and End move the gain as a drag does.
Column {
    id: slider
    required property EqModel model
    /// -1 for the pre-amplification, else the band.
    required property int slider_index
    required property string track_name
    required property string label
    required property real gain
    required property color active_colour
    required property color value_colour

    readonly property bool preamp: slider_index < 0
    readonly property bool dragging: model.dragging === slider_index
    readonly property bool highlighted: dragging || (Math.abs(gain) >= 0.05 && model.enabled)
    readonly property real centre: model.thumb_centre(gain)

    spacing: Theme.rem(0.375)

    Kit.Label {
        anchors.horizontalCenter: parent.horizontalCenter
        mono: true
        size: 9.5
        font.weight: slider.highlighted ? Font.DemiBold : Font.Normal
        color: slider.highlighted ? Theme.accent : Theme.muted
        text: slider.model.gain_text(slider.gain)
    }

    Item {
        id: track
        objectName: slider.track_name
        anchors.horizontalCenter: parent.horizontalCenter
        width: 28
        height: 132

        Rectangle {
            id: rail
            anchors.horizontalCenter: parent.horizontalCenter
            width: 3
            height: parent.height
            color: Theme.border

            Rectangle {
                x: -4
                y: 65.5
                width: 11
                height: 1
                color: Theme.alpha(Theme.muted, 0.45)
            }
            Rectangle {
                readonly property real extent: Math.abs(slider.centre - 66)
                visible: extent > 0.5
                anchors { left: parent.left; right: parent.right }
                y: Math.min(slider.centre, 66)
                height: extent
                color: slider.active_colour
            }
        }

        Rectangle {
            objectName: slider.track_name + "-thumb"
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(0, Math.min(slider.centre - 4, 124))
            width: 16
            height: 8
            color: slider.dragging ? Theme.accent : slider.value_colour
            border.width: 1
            border.color: slider.dragging ? Theme.accent : Theme.background
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            preventStealing: true
            // The drag follows the pointer anywhere: positions stay in the track's own terms.
            onPressed: mouse => slider.model.press(slider.slider_index, mouse.y, 0, track.height, 1)
            onDoubleClicked: mouse => slider.model.press(slider.slider_index, mouse.y, 0, track.height, 2)
            onPositionChanged: mouse => {
                if (pressed) slider.model.drag_to(mouse.y, 0, track.height)
            }
            onReleased: slider.model.release()
            onCanceled: slider.model.release()
        }

        activeFocusOnTab: true
        // The side arrows move the gain here, where elsewhere they seek.
        readonly property bool takes_side_arrows: true
        Keys.onPressed: event => {
            if (event.modifiers === Qt.NoModifier)
                event.accepted = slider.model.key(slider.slider_index, event.key)
        }
        FocusFrame {}

        Accessible.role: Accessible.Slider
        Accessible.name: slider.label
    }

    Kit.Label {
        anchors.horizontalCenter: parent.horizontalCenter
        mono: true
        size: 10
        font.weight: slider.preamp ? Font.Bold : Font.Medium
        color: slider.preamp ? Theme.text : Theme.muted
        text: slider.label
    }
}
