import QtQuick
import Vantor

// The title above a group of sidebar entries.
Item {
    property alias title: caption.text
    implicitHeight: visible ? caption.implicitHeight + Theme.rem(1) + Theme.rem(0.375) : 0

    SectionLabel {
        id: caption
        x: Theme.rem(1)
        y: Theme.rem(1)
        width: parent.width - 2 * Theme.rem(1)
    }
}
