import QtQuick
import Vantor

// The names of a credit, each its own link: "A, B, C". On one line each name keeps at least 32 px
// when there are several, and is cut with "…"; wrapped, names move to the next line whole.
Item {
    id: credits
    required property var names
    property bool wrap: false
    property color rest_color: Theme.muted
    property color hover_color: Theme.accent
    property color separator_color: Theme.muted
    property real size: Theme.rem(0.875)
    signal activated(int index)

    readonly property int count: names ? names.length : 0
    // On one line the names share what the commas leave; each keeps its own width while all fit.
    readonly property real share: count > 0 ? (width - Math.max(0, count - 1) * (comma.implicitWidth + 3.5)) / count : 0

    implicitWidth: lines.childrenRect.width
    implicitHeight: lines.childrenRect.height
    clip: !wrap

    Label {
        id: comma
        visible: false
        text: ","
        size: credits.size
    }

    // A cut name ends where its "…" does, so the comma after it follows at once.
    function cut_width(name, room) {
        return Math.min(room, Math.ceil(Theme.cut_text_width(name, comma.font, room)) + 1)
    }

    Flow {
        id: lines
        // Unwrapped, the line is long enough never to break; the credit clips it.
        width: credits.wrap ? credits.width : 100000
        flow: Flow.LeftToRight

        // Counted, not the list itself: a new credit of as many names keeps its cells and only
        // changes their texts, so a recycled row of cards makes no new items.
        Repeater {
            model: credits.count
            Row {
                id: cell
                required property int index
                readonly property string modelData: credits.names[index] ?? ""

                Label {
                    visible: cell.index > 0
                    text: ","
                    size: credits.size
                    color: credits.separator_color
                    rightPadding: 3.5
                }
                LinkText {
                    objectName: credits.objectName + "-" + cell.index
                    text: cell.modelData
                    size: credits.size
                    rest_color: credits.rest_color
                    readonly property real least: credits.count > 1 ? 32 : 0
                    readonly property real room: Math.max(least, credits.share)
                    width: credits.wrap || implicitWidth <= room ? implicitWidth
                           : credits.count > 1 ? Math.max(least, credits.cut_width(text, room)) : room
                    onActivated: credits.activated(cell.index)
                }
            }
        }
    }
}
