import QtQuick
import Vantor

// The volume slider: a press sets the level where it lands, the drag follows the pointer
// anywhere, and the release saves it with the queue.
Item {
    id: fader
    required property NowPlayingModel model
    readonly property bool active: area.containsMouse || area.pressed
    readonly property real level: Math.min(Math.max(model.volume, 0), 1)

    implicitHeight: 18

    Rectangle {
        id: track
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
        height: fader.active ? 4 : 2
        color: Theme.hover

        Rectangle {
            objectName: "np-vol-fill"
            width: track.width * fader.level
            height: parent.height
            color: Theme.text
        }

        // The knob sits on the end of the fill, centred on the track.
        Rectangle {
            objectName: "np-vol-knob"
            visible: fader.active
            x: track.width * fader.level - 3
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 12
            color: Theme.text
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        preventStealing: true
        onPressed: mouse => { if (width > 0) fader.model.begin_volume(mouse.x / width) }
        onPositionChanged: mouse => { if (pressed && width > 0) fader.model.drag_volume(mouse.x / width) }
        onReleased: fader.model.end_drag()
        onCanceled: fader.model.end_drag()
    }

    // The keys move it in steps of 5 %, and to either end with Home and End.
    property bool takes_side_arrows: true
    activeFocusOnTab: true
    function step_to(value) {
        fader.model.begin_volume(Math.min(Math.max(value, 0), 1))
        fader.model.end_drag()
    }
    Keys.onPressed: event => {
        const steps = { [Qt.Key_Left]: -0.05, [Qt.Key_Down]: -0.05, [Qt.Key_Right]: 0.05, [Qt.Key_Up]: 0.05 }
        event.accepted = event.modifiers === Qt.NoModifier
            && (event.key in steps || event.key === Qt.Key_Home || event.key === Qt.Key_End)
        if (!event.accepted) return
        step_to(event.key === Qt.Key_Home ? 0 : event.key === Qt.Key_End ? 1 : fader.level + steps[event.key])
    }
    FocusFrame {}

    Accessible.role: Accessible.Slider
    Accessible.name: "Volume"
}
