import QtQuick
import Vantor

// One built-in icon, `size` px square, tinted `color`. It never stretches or shrinks in a row.
Image {
    id: glyph
    required property int icon
    property real size: 14
    property color color: Theme.text

    width: size
    height: size
    sourceSize.width: Math.ceil(size * Screen.devicePixelRatio)
    sourceSize.height: Math.ceil(size * Screen.devicePixelRatio)
    source: "image://icon/" + icon + "/" + color.toString().slice(-6)
    opacity: color.a
    smooth: true
    Accessible.ignored: true
}
