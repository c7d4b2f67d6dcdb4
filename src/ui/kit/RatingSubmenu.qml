import QtQuick
import Vantor

// The "Rate" submenu: five stars down to one, then "Clear". The owner decides what is rated.
PopupMenu {
    id: rate
    signal rated(int rating)
    title: "Rate"

    PopupMenuItem { objectName: "rate-5"; label: "\u2605\u2605\u2605\u2605\u2605"; onTriggered: rate.rated(5) }
    PopupMenuItem { objectName: "rate-4"; label: "\u2605\u2605\u2605\u2605"; onTriggered: rate.rated(4) }
    PopupMenuItem { objectName: "rate-3"; label: "\u2605\u2605\u2605"; onTriggered: rate.rated(3) }
    PopupMenuItem { objectName: "rate-2"; label: "\u2605\u2605"; onTriggered: rate.rated(2) }
    PopupMenuItem { objectName: "rate-1"; label: "\u2605"; onTriggered: rate.rated(1) }
    PopupMenuItem {
        objectName: "rate-0"
        label: "Clear"
        onTriggered: rate.rated(0)
    }
}
