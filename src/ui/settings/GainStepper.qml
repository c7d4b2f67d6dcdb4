import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// − value + for a whole-decibel setting; the value in the middle resets it to 0.
Rectangle {
    id: stepper
    required property string prefix
    required property int value
    required property string value_text
    required property int low
    required property int high
    signal stepped(int steps)

    implicitWidth: cells.implicitWidth + 2
    implicitHeight: 28
    color: Theme.surface
    border.width: 1
    border.color: Theme.border

    component Cell: Rectangle {
        id: cell
        property string text
        property color text_color: Theme.text
        property bool bold: false
        /// The value stands where this cell takes it, so that a press leaves it so; dimmed.
        property bool spent: false
        signal clicked
        height: 26
        color: cell_area.containsMouse ? Theme.hover : "transparent"
        Kit.Label {
            anchors.centerIn: parent
            mono: true
            size: 11
            font.weight: cell.bold ? Font.DemiBold : Font.Normal
            color: cell.text_color
            text: cell.text
        }
        ClickArea {
            id: cell_area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: cell.clicked()
        }
        Accessible.role: Accessible.Button
        Accessible.name: text
    }

    Row {
        id: cells
        x: 1
        y: 1
        Cell {
            objectName: stepper.prefix + "-dec"
            width: 28
            text: "−"
            spent: stepper.value <= stepper.low
            text_color: spent ? Theme.alpha(Theme.muted, 0.4) : Theme.text
            onClicked: stepper.stepped(-1)
        }
        Rectangle { width: 1; height: 26; color: Theme.border }
        Cell {
            objectName: stepper.prefix + "-reset"
            width: Math.max(58, implicitWidth)
            implicitWidth: value_label.advanceWidth + 2 * Theme.rem(0.5)
            text: stepper.value_text
            bold: true
            text_color: stepper.value === 0 ? Theme.muted : Theme.accent
            onClicked: stepper.stepped(0)
            TextMetrics {
                id: value_label
                font.family: Theme.mono_family
                font.pixelSize: Theme.font_px(11)
                font.weight: Font.DemiBold
                text: stepper.value_text
            }
        }
        Rectangle { width: 1; height: 26; color: Theme.border }
        Cell {
            objectName: stepper.prefix + "-inc"
            width: 28
            text: "+"
            spent: stepper.value >= stepper.high
            text_color: spent ? Theme.alpha(Theme.muted, 0.4) : Theme.text
            onClicked: stepper.stepped(1)
        }
    }
}
