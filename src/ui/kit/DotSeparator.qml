import QtQuick
import Vantor

// " · " between two values; it takes its size from the caller.
Label {
    text: " \u00b7 "
    color: Theme.muted
    Accessible.ignored: true
}
