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
    property string family: Theme.text_family
    signal activated(int index)

    readonly property int count: names ? names.length : 0
    // On one line the names share what the commas leave: a name narrower than its share keeps its
    // own width and leaves the rest to the longer ones, and every name keeps at least 32 px.
    property var natural_widths: []
    readonly property var shares: fair_shares(natural_widths, count,
                                              width - Math.max(0, count - 1) * (comma.implicitWidth + 3.5))
    function fair_shares(naturals, n, room) {
        const shares = []
        const order = []
        for (let i = 0; i < n; ++i) {
            shares.push(0)
            order.push(i)
        }
        order.sort((a, b) => (naturals[a] || 0) - (naturals[b] || 0))
        let left = room
        for (let k = 0; k < n; ++k) {
            const i = order[k]
            const share = left / (n - k)
            const wanted = naturals[i] || 0
            shares[i] = wanted <= share ? wanted : Math.max(n > 1 ? 32 : 0, share)
            left -= shares[i]
        }
        return shares
    }
    function note_natural(index, natural) {
        const widths = natural_widths.slice(0, count)
        while (widths.length < count) widths.push(0)
        if (widths[index] === natural) return
        widths[index] = natural
        natural_widths = widths
    }

    implicitWidth: lines.childrenRect.width
    implicitHeight: lines.childrenRect.height
    clip: !wrap

    Label {
        id: comma
        visible: false
        text: ","
        size: credits.size
        font.family: credits.family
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
                    font.family: credits.family
                    color: credits.separator_color
                    rightPadding: 3.5
                }
                LinkText {
                    objectName: credits.objectName + "-" + cell.index
                    text: cell.modelData
                    size: credits.size
                    font.family: credits.family
                    rest_color: credits.rest_color
                    readonly property real share: credits.shares[cell.index] ?? 0
                    width: credits.wrap ? Math.min(implicitWidth, credits.width)
                           : implicitWidth <= share ? implicitWidth
                           : credits.count > 1 ? Math.max(32, credits.cut_width(text, share)) : share
                    onImplicitWidthChanged: if (!credits.wrap) credits.note_natural(cell.index, implicitWidth)
                    Component.onCompleted: if (!credits.wrap) credits.note_natural(cell.index, implicitWidth)
                    onActivated: credits.activated(cell.index)
                }
            }
        }
    }
}
