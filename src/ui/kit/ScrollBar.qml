import QtQuick
import QtQuick.Templates as T
import Vantor

// A thin square scroll bar that shows while there is something to scroll.
T.ScrollBar {
    id: bar
    implicitWidth: orientation === Qt.Vertical ? 8 : 100
    implicitHeight: orientation === Qt.Horizontal ? 8 : 100
    padding: 1
    minimumSize: 0.05
    visible: size < 1.0 && policy !== T.ScrollBar.AlwaysOff

    contentItem: Rectangle {
        implicitWidth: 6
        implicitHeight: 6
        color: bar.pressed || bar.hovered ? Theme.muted : Theme.border
        opacity: bar.active || bar.hovered ? 1 : 0.6
    }
}
