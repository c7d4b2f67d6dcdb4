import QtQuick
import Vantor

// The big title of an album, scope or playlist page.
Label {
    size: 32
    lineHeightMode: Text.FixedHeight
    lineHeight: 36
    font.weight: Font.Bold
    font.kerning: true
    Accessible.role: Accessible.Heading
}
