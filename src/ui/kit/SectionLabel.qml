import QtQuick
import Vantor

// A monospace heading or caption ("TOP TRACKS"); the caller writes it in the case it wants.
Label {
    mono: true
    size: 10
    lineHeightMode: Text.FixedHeight
    lineHeight: 14
    font.weight: Font.DemiBold
    color: Theme.muted
}
