import QtQuick
import Vantor

// " · " between two values; it takes its size from the caller. The spaces are padding: a space at
// the end of a text takes no width where the text is laid out.
Label {
    id: separator
    text: "\u00b7"
    leftPadding: space.advanceWidth(" ")
    rightPadding: leftPadding
    color: Theme.muted
    Accessible.ignored: true

    FontMetrics {
        id: space
        font: separator.font
    }
}
