import QtQuick
import Vantor

// Mutually exclusive option buttons: one per value, named "<prefix>-<n>" by value or by position.
Row {
    id: options
    required property string prefix
    /// [value, label] pairs.
    required property var choices
    required property int current
    property bool name_by_position: false
    signal chosen(int value)

    spacing: Theme.rem(0.125)

    Repeater {
        model: options.choices
        OptionButton {
            required property var modelData
            required property int index
            objectName: options.prefix + "-" + (options.name_by_position ? index : modelData[0])
            label: modelData[1]
            selected: modelData[0] === options.current
            onClicked: options.chosen(modelData[0])
        }
    }
}
