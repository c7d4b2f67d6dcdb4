import QtQuick
import QtQuick.Templates as T
import Vantor

// One row of a popup menu: its label, a key hint at the right, a check mark when checked, and "›"
// for a submenu. The label is this item's own property, never the stock text, which would eat "&".
T.MenuItem {
    id: item
    property string label: subMenu ? subMenu.title : ""
    property string hint

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 26
    leftPadding: Theme.rem(0.625)
    rightPadding: Theme.rem(0.625)
    hoverEnabled: true
    // The arrows step only through the entries that show: the menu passes over those that take no
    // focus, and a hidden one would hold the highlight out of sight.
    focusPolicy: visible ? Qt.StrongFocus : Qt.NoFocus

    // The check mark and the hint are made only for the rows that show them: a menu of hundreds of
    // rows, a label or a genre each, makes it as it opens, and each part of a row costs its time.
    contentItem: Item {
        id: content
        // Read here, where `item` is this row: inside a loader it would name what the loader made.
        readonly property bool marked: item.checked
        readonly property string hint_text: item.subMenu ? "\u203a" : item.hint
        implicitWidth: mark.width + Theme.rem(0.5) + title.width
                       + (hint.active ? Theme.rem(1.5) + hint.implicitWidth : 0)
        Loader {
            id: mark
            width: 12
            height: 12
            anchors.verticalCenter: parent.verticalCenter
            active: content.marked
            sourceComponent: IconImage {
                icon: Icon.Check
                size: 12
                color: Theme.accent
            }
        }
        Label {
            id: title
            x: mark.width + Theme.rem(0.5)
            text: item.label
            size: Theme.rem(0.875)
            color: item.enabled ? Theme.text : Theme.muted
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 420)
        }
        Loader {
            id: hint
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            active: content.hint_text.length > 0
            sourceComponent: Label {
                mono: true
                size: 10
                text: content.hint_text
                color: Theme.muted
            }
        }
    }

    background: Rectangle {
        color: item.highlighted ? Theme.hover : "transparent"
    }

    Accessible.role: Accessible.MenuItem
    Accessible.name: label
}
