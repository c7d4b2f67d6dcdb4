import QtQuick
import Vantor

// The record's mark where no cover shows, yet or at all: a muted disc centred in its parent and
// sized to it, so that an album without art still reads as an album and not as an empty square.
IconImage {
    objectName: "cover-mark"
    anchors.centerIn: parent
    icon: Icon.Disc
    size: Math.max(14, Math.min(44, (parent ? Math.min(parent.width, parent.height) : 0) * 0.28))
    color: Theme.alpha(Theme.muted, 0.55)
}
