import QtQuick
import Vantor

// The names of a credit, each its own link: "A, B, C". On one line the names read from the start:
// each is whole while the line holds it, and the line is cut from its end, where every name after
// the first keeps at least 32 px and ends in "…". Wrapped, names move to the next line whole.
Item {
    id: credits
    required property var names
    property bool wrap: false
    property color rest_color: Theme.muted
    property color hover_color: Theme.accent
    property color separator_color: Theme.muted
    property real size: Theme.rem(0.875)
    property string family: Theme.text_family
    /// Cells made whatever the credit holds, so that a view kept for results it has not been given
    /// yet makes no new items when they come; those past the names are hidden.
    property int kept_cells: 0
    signal activated(int index)

    readonly property int count: names ? names.length : 0
    readonly property real separator_width: comma.implicitWidth + 3.5
    property var natural_widths: []
    // The room each name may take: whole names first, then the one the line ends in, then the
    // least of each name after it.
    readonly property var shares: line_shares(natural_widths, count, width)
    function line_shares(naturals, n, room) {
        const least = []
        for (let i = 0; i < n; ++i) least.push(n > 1 ? Math.min(32, naturals[i] || 0) : 0)
        const shares = []
        let used = 0
        for (let i = 0; i < n; ++i) {
            if (i > 0) used += separator_width
            let after = 0
            for (let j = i + 1; j < n; ++j) after += separator_width + least[j]
            const share = Math.max(least[i], room - used - after)
            shares.push(share)
            used += Math.min(naturals[i] || 0, share)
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
            model: Math.max(credits.count, credits.kept_cells)
            Row {
                id: cell
                required property int index
                visible: cell.index < credits.count
                readonly property string modelData: cell.index < credits.count ? credits.names[cell.index] ?? "" : ""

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
                    onImplicitWidthChanged: if (!credits.wrap && cell.index < credits.count) credits.note_natural(cell.index, implicitWidth)
                    Component.onCompleted: if (!credits.wrap && cell.index < credits.count) credits.note_natural(cell.index, implicitWidth)
                    onActivated: credits.activated(cell.index)
                }
                // The comma stays with the name before it, also where the names wrap.
                Label {
                    visible: cell.index < credits.count - 1
                    text: ","
                    size: credits.size
                    font.family: credits.family
                    color: credits.separator_color
                    rightPadding: 3.5
                }
            }
        }
    }
}
