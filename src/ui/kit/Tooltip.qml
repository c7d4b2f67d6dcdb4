import QtQuick
import QtQuick.Templates as T
import Vantor

// A short hint in monospace beside its owner. Plain text, like every label.
T.ToolTip {
    id: tip
    property string label: text

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 4
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    leftPadding: Theme.rem(0.5)
    rightPadding: Theme.rem(0.5)
    topPadding: 3
    bottomPadding: 3
    delay: 500
    margins: 6
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Label {
        mono: true
        size: 10.5
        text: tip.label
        maximumLineCount: 3
        wrapMode: Text.Wrap
        width: Math.min(implicitWidth, 320)
    }

    background: Rectangle {
        color: Theme.raised
        border.width: 1
        border.color: Theme.border
    }
}
