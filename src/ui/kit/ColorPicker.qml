import QtQuick
import QtQuick.Templates as T
import Vantor

// A colour that can also be none: a swatch that opens a palette of colours and a hex field, with a
// button that clears it. `value` is an invalid colour while none is chosen; every choice the user
// makes, clearing included, comes out as `picked`.
Item {
    id: picker
    property color value: "transparent"
    readonly property bool has_value: value.valid && value.a > 0
    property string label: "Colour"
    signal picked(color value)

    /// The palette offered: hues around the wheel, in three lightnesses.
    readonly property var palette: [
        "#FF8234", "#F2C14E", "#9BD44C", "#3DDC97", "#2EC4B6", "#43A6F0", "#5C7CFA", "#9B6BF2", "#E05FCB", "#F2545B",
        "#B83A00", "#B08400", "#4E8A1E", "#13875A", "#0E7C74", "#1768B0", "#3446C2", "#6637B8", "#A0308E", "#B51F2E",
        "#FFC29E", "#FBE3A6", "#D2EDAE", "#AEF0D2", "#A7E8E1", "#B3DAF8", "#C3CEFD", "#D8C7FA", "#F4C5EB", "#FBC2C4"
    ]

    implicitWidth: swatch.width
    implicitHeight: swatch.height

    function choose(colour) {
        popup.close()
        picker.picked(colour)
    }

    Rectangle {
        id: swatch
        objectName: picker.objectName + "-swatch"
        width: 44
        height: 26
        color: Theme.surface
        border.width: 1
        border.color: swatch_area.containsMouse || popup.opened ? Theme.text : Theme.border

        Rectangle {
            anchors { fill: parent; margins: 4 }
            color: picker.has_value ? picker.value : "transparent"
            border.width: picker.has_value ? 0 : 1
            border.color: Theme.border
            // No colour: a diagonal stroke through an empty well.
            Rectangle {
                visible: !picker.has_value
                anchors.centerIn: parent
                width: Math.hypot(parent.width, parent.height) - 4
                height: 1
                rotation: -Math.atan2(parent.height, parent.width) * 180 / Math.PI
                color: Theme.muted
            }
        }

        ClickArea {
            id: swatch_area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            // A press outside closes the popup first; this one must not reopen it at once.
            property bool was_open: false
            onPressed: was_open = popup.opened
            onClicked: if (!was_open) popup.open()
        }

        Accessible.role: Accessible.Button
        Accessible.name: picker.label
        Accessible.onPressAction: popup.open()
    }

    T.Popup {
        id: popup
        y: swatch.height + 4
        x: Math.min(0, picker.width - width)
        padding: Theme.rem(0.625)
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        onOpened: hex.text = picker.has_value ? picker.value.toString().slice(1).toUpperCase() : ""

        contentItem: Column {
            spacing: Theme.rem(0.5)

            SectionLabel { text: picker.label.toUpperCase() }

            Grid {
                columns: 10
                spacing: 3
                Repeater {
                    model: picker.palette
                    Rectangle {
                        id: cell
                        required property string modelData
                        required property int index
                        objectName: picker.objectName + "-colour-" + index
                        width: 18
                        height: 18
                        color: modelData
                        border.width: 1
                        border.color: cell_area.containsMouse ? Theme.text : Qt.darker(modelData, 1.25)
                        MouseArea {
                            id: cell_area
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: picker.choose(cell.modelData)
                        }
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData
                    }
                }
            }

            Row {
                spacing: Theme.rem(0.375)
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    mono: true
                    size: 11
                    color: Theme.muted
                    text: "#"
                }
                InputField {
                    id: hex
                    objectName: picker.objectName + "-hex"
                    width: 96
                    height: 26
                    font.family: Theme.mono_family
                    maximumLength: 6
                    placeholder: "RRGGBB"
                    validator: RegularExpressionValidator { regularExpression: /[0-9A-Fa-f]{0,6}/ }
                    onAccepted: if (text.length === 6) picker.choose("#" + text)
                }
                TextButton {
                    objectName: picker.objectName + "-clear"
                    anchors.verticalCenter: parent.verticalCenter
                    label: "Clear"
                    visible: picker.has_value
                    onClicked: picker.choose("transparent")
                }
            }
        }

        background: Rectangle {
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
        }
    }
}
