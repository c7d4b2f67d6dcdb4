import QtQuick
import Vantor

// A text that opens another page: underlined in the accent on hover, cut with "…" when too long.
// The click stays with the link, so a link inside a row does not also activate the row. A right
// click copies the text.
Label {
    id: link
    property color rest_color: Theme.text
    /// What a right click copies: the text, unless something else draws it.
    property string copied_text: text
    signal activated
    color: area.containsMouse ? Theme.accent : rest_color
    font.underline: area.containsMouse

    ClickArea {
        id: area
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => mouse && mouse.button === Qt.RightButton ? Clipboard.copy(link.copied_text) : link.activated()
    }

    Accessible.role: Accessible.Link
    Accessible.onPressAction: activated()
}
