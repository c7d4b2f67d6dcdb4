import QtQuick
import Vantor

// The names of a credit, each its own link: "A, B, C". On one line each name keeps at least 32 px
// when there are several, and is cut with "…"; wrapped, names move to the next line whole.
Flow {
    id: credits
    required property var names
    property bool wrap: false
    property color rest_color: Theme.muted
    property color hover_color: Theme.accent
    property color separator_color: Theme.muted
    property real size: Theme.rem(0.875)
    signal activated(int index)

    readonly property int count: names ? names.length : 0
    readonly property real spare_width: width - separators.width
    clip: !wrap
    flow: Flow.LeftToRight

    // Widths are shared on one line: each name gets its own width while all fit, else an equal cut.
    readonly property real share: count > 0 ? spare_width / count : 0

    Item {
        id: separators
        visible: false
        width: Math.max(0, credits.count - 1) * (comma.implicitWidth + 3.5)
        Label { id: comma; text: ","; size: credits.size }
    }

    Repeater {
        model: credits.names
        Row {
            id: cell
            required property int index
            required property string modelData
            height: name.implicitHeight

            Label {
                visible: cell.index > 0
                text: ","
                size: credits.size
                color: credits.separator_color
                rightPadding: 3.5
            }
            LinkText {
                id: name
                objectName: credits.objectName + "-" + cell.index
                text: cell.modelData
                size: credits.size
                rest_color: credits.rest_color
                width: credits.wrap ? implicitWidth
                                    : Math.min(implicitWidth, Math.max(credits.count > 1 ? 32 : 0,
                                                                        credits.share))
                onActivated: credits.activated(cell.index)
            }
        }
    }
}
