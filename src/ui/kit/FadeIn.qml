import QtQuick
import Vantor

// The open animation of a panel: its opacity rises from `from` to 1 on the kit's spring, once each
// time the panel is created.
NumberAnimation {
    id: fade
    required property Item panel
    property real from_opacity: 0.2

    readonly property Spring spring: Spring {}

    target: panel
    property: "opacity"
    from: from_opacity
    to: 1
    duration: spring.duration_ms
    easing: spring.easing
    running: true
}
