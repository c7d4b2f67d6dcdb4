import QtQuick
import Vantor

// The value of a fact cell in words.
Label {
    width: parent ? parent.width : implicitWidth
    mono: true
    size: 12
    font.weight: Font.Medium
}
