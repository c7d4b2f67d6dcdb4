import QtQuick
import Vantor

// The labels or artists a search found, as chips that open their pages.
Column {
    id: group
    required property string header
    required property var entries
    /// The chips' object names are this with their position.
    required property string name
    signal activated(int index)
    spacing: Theme.rem(0.5)

    ResultHeader {
        width: parent.width
        text: group.header
    }
    WrapRow {
        width: parent.width
        gap: Theme.rem(0.5)
        Repeater {
            model: group.entries
            Rectangle {
                required property var modelData
                required property int index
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
                    text: parent.modelData.text
                    onActivated: group.activated(parent.index)
                }
            }
        }
    }
}
