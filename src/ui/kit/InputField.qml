import QtQuick
import QtQuick.Templates as T
import Vantor

// A one-line text input: a clear button while it holds text, and for a password a button that
// shows and hides it. The field keeps its own editing keys.
T.TextField {
    id: field
    property bool password: false
    property bool revealed: false
    property string placeholder
    /// Whether a button empties the field while it holds text.
    property bool clearable: true
    property color fill: Theme.background
    signal cleared

    readonly property real buttons_width: tools.width
    implicitWidth: 220
    implicitHeight: 30
    leftPadding: Theme.rem(0.625)
    rightPadding: Theme.rem(0.625) + buttons_width
    color: Theme.text
    selectionColor: Theme.selection
    selectedTextColor: Theme.text
    placeholderTextColor: Theme.muted
    verticalAlignment: TextInput.AlignVCenter
    font.family: Theme.text_family
    font.pixelSize: Theme.font_px(13)
    echoMode: password && !revealed ? TextInput.Password : TextInput.Normal
    selectByMouse: true
    cursorDelegate: Rectangle {
        width: 1
        color: Theme.accent
        visible: field.activeFocus && field.cursorVisible
    }

    Label {
        x: field.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        width: field.width - field.leftPadding - field.rightPadding
        visible: field.length === 0 && field.placeholder.length > 0
        text: field.placeholder
        size: 13
        color: Theme.muted
    }

    Row {
        id: tools
        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
        spacing: 2

        Item {
            objectName: field.objectName + "-reveal"
            visible: field.password && field.length > 0
            width: reveal.implicitWidth + 8
            height: 22
            Label {
                id: reveal
                anchors.centerIn: parent
                mono: true
                size: 9.5
                text: field.revealed ? "HIDE" : "SHOW"
                color: reveal_area.containsMouse ? Theme.text : Theme.muted
            }
            ClickArea {
                id: reveal_area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: field.revealed = !field.revealed
            }
            Accessible.role: Accessible.Button
            Accessible.name: field.revealed ? "Hide password" : "Show password"
        }

        Item {
            objectName: field.objectName + "-clear"
            visible: field.clearable && field.length > 0
            width: 22
            height: 22
            IconImage {
                anchors.centerIn: parent
                icon: Icon.Close
                size: 12
                color: clear_area.containsMouse ? Theme.text : Theme.muted
            }
            ClickArea {
                id: clear_area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    field.clear()
                    field.forceActiveFocus()
                    field.cleared()
                }
            }
            Accessible.role: Accessible.Button
            Accessible.name: "Clear"
        }
    }

    background: Rectangle {
        color: field.fill
        border.width: 1
        border.color: field.activeFocus ? Theme.accent : Theme.border
    }

    Accessible.name: placeholder
}
