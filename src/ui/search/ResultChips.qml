import QtQuick
import Vantor

// The labels or artists a search found, as chips that open their pages.
Column {
    id: group
    required property string header
    required property ResultRows entries
    /// The chips' object names are this with their position.
    required property string name
    signal activated(int index)
    spacing: Theme.rem(0.5)

    /// Places the chips and the group now rather than when the frame is drawn.
    function lay_out() {
        chips.forceLayout()
        forceLayout()
    }

    ResultHeader {
        width: parent.width
        text: group.header
    }
    WrapRow {
        id: chips
        width: parent.width
        gap: Theme.rem(0.5)
        Repeater {
            model: group.entries
            Rectangle {
                id: chip
                required property string text
                required property int index
                // The group keeps chips past those found, hidden, for the next results.
                visible: index < group.entries.count
                // Tab reaches the chips, the arrows step through them, framed in the accent, and
                // Enter opens one.
                activeFocusOnTab: true
                readonly property string key_group: group.name
                readonly property bool takes_side_arrows: true
                function step(forward) {
                    const next = nextItemInFocusChain(forward)
                    if (next && next.key_group === key_group) next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                }
                Keys.onLeftPressed: step(false)
                Keys.onUpPressed: step(false)
                Keys.onRightPressed: step(true)
                Keys.onDownPressed: step(true)
                Keys.onReturnPressed: group.activated(index)
                Keys.onEnterPressed: group.activated(index)
                FocusFrame {}
                width: link.implicitWidth + 2 * Theme.rem(0.625)
                height: link.implicitHeight + 2 * Theme.rem(0.25)
                color: Theme.card
                border.width: 1
                border.color: Theme.border
                LinkText {
                    id: link
                    objectName: group.name + "-" + parent.index
                    anchors.centerIn: parent
                    size: Theme.rem(0.75)
                    text: chip.text
                    onActivated: group.activated(chip.index)
                }
            }
        }
    }
}
