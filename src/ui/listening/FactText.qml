import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The value of a fact cell in words.
Kit.Label {
    width: parent ? parent.width : implicitWidth
    mono: true
    size: 12
    font.weight: Font.Medium
}
