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

    contentItem: Item {
        implicitWidth: children[0].implicitWidth
                       + (children[1].text.length > 0 ? Theme.rem(1.5) + children[1].implicitWidth : 0)
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.rem(0.5)
            Item {
                width: 12
                height: 12
                anchors.verticalCenter: parent.verticalCenter
                IconImage {
                    visible: item.checked
                    icon: Icon.Check
                    size: 12
                    color: Theme.accent
                }
            }
            Label {
                text: item.label
                size: Theme.rem(0.875)
                color: item.enabled ? Theme.text : Theme.muted
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 420)
            }
        }
        Label {
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            mono: true
            size: 10
            text: item.subMenu ? "\u203a" : item.hint
            color: Theme.muted
        }
    }

    background: Rectangle {
        color: item.highlighted ? Theme.hover : "transparent"
    }

    Accessible.role: Accessible.MenuItem
    Accessible.name: label
}
