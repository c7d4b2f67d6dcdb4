import QtQuick
import Vantor

// The names of a credit, each its own link: "A, B, C". On one line that can't hold them all, the
// names that fit whole are shown and then how many more there are, as a label cell counts its
// further labels: "A, B +3"; a first name too long for even that ends in "…". Wrapped, names move
// to the next line whole.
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
    /// What the names take whole on one line, which a credit as wide as they need can be given:
    /// its implicit width follows the width it is given.
    readonly property real natural_width: natural_widths.slice(0, count).reduce((sum, one) => sum + one, 0)
                                          + separator_width * Math.max(0, count - 1)
    // How many names the line shows, and the room of the first when even it can't be whole.
    readonly property int shown: wrap ? count : line.shown
    function note_natural(index, natural) {
        const widths = natural_widths.slice(0, count)
        while (widths.length < count) widths.push(0)
        if (widths[index] === natural) return
        widths[index] = natural
        natural_widths = widths
    }

    implicitWidth: lines.childrenRect.width
    implicitHeight: lines.childrenRect.height

    Label {
        id: comma
        visible: false
        text: ","
        size: credits.size
        font.family: credits.family
    }
    CreditLine {
        id: line
        count: credits.count
        widths: credits.natural_widths
        separator: credits.separator_width
        font: comma.font
        room: credits.width
    }

    // A cut name ends where its "…" does, so the comma after it follows at once.
    function cut_width(name, room) {
        return Math.min(room, Math.ceil(Theme.cut_text_width(name, comma.font, room)) + 1)
    }

    // Unwrapped, the credit clips its line, with room around it for the frame of the keys on a name.
    FrameRoomClip {
        clip: !credits.wrap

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
                    visible: cell.index < credits.shown
                    readonly property string modelData: cell.index < credits.count ? credits.names[cell.index] ?? "" : ""

                    LinkText {
                        objectName: credits.objectName + "-" + cell.index
                        text: cell.modelData
                        size: credits.size
                        font.family: credits.family
                        rest_color: credits.rest_color
                        readonly property real room: cell.index === 0 ? line.first_room : implicitWidth
                        width: credits.wrap ? Math.min(implicitWidth, credits.width)
                               : implicitWidth <= room ? implicitWidth
                               : credits.count > 1 ? credits.cut_width(text, room) : room
                        onImplicitWidthChanged: if (!credits.wrap && cell.index < credits.count) credits.note_natural(cell.index, implicitWidth)
                        Component.onCompleted: if (!credits.wrap && cell.index < credits.count) credits.note_natural(cell.index, implicitWidth)
                        onActivated: credits.activated(cell.index)
                    }
                    // The comma stays with the name before it, also where the names wrap.
                    Label {
                        visible: cell.index < credits.shown - 1
                        text: ","
                        size: credits.size
                        font.family: credits.family
                        color: credits.separator_color
                        rightPadding: 3.5
                    }
                }
            }
            Label {
                objectName: credits.objectName + "-more"
                visible: credits.shown < credits.count
                // Hidden, it is empty, and takes no room in the credit's width.
                text: visible ? line.more_text(credits.count - credits.shown) : ""
                size: credits.size
                font.family: credits.family
                color: credits.separator_color
            }
        }
    }
}
