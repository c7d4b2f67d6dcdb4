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
            id: option
            required property var modelData
            required property int index
            objectName: options.prefix + "-" + (options.name_by_position ? option.index : option.modelData[0])
            label: option.modelData[1]
            selected: option.modelData[0] === options.current
            onClicked: options.chosen(option.modelData[0])
        }
    }
}
