import QtQuick
import Vantor

// The mark of the control that has the keys: a 2 px accent frame over its edge, shown only while
// `shown`, so that a pointer user never sees it. It covers its parent unless `fills` is false, as
// for a list's highlight, which the list places itself.
Rectangle {
    property bool shown: parent ? parent.activeFocus : false
    property bool fills: true
    anchors.fill: fills ? parent : undefined
    z: 100
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: Theme.accent
}
