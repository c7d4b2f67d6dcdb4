import QtQuick
import Vantor

// The one label of the views. Plain text only: a title such as "<b>x</b>" shows as typed and
// fetches nothing. Sizes are in px and rounded by the theme, for drawing and measuring alike.
Text {
    property real size: Theme.rem(1)
    property bool mono: false

    textFormat: Text.PlainText
    color: Theme.text
    font.family: mono ? Theme.mono_family : Theme.text_family
    font.pixelSize: Theme.font_px(size)
    elide: Text.ElideRight
    maximumLineCount: 1
    verticalAlignment: Text.AlignVCenter
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
