import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// One labelled input of the tag editor, with the MIXED badge while the files disagree on it. The
// input starts with the form's text and tells the editor each change.
Column {
    id: field
    required property TagEditor editor
    required property TagEditorModel shown
    required property string key
    required property string label
    readonly property alias input: input

    spacing: Theme.rem(0.25)

    Item {
        width: field.width
        height: 14

        SectionLabel {
            anchors { left: parent.left; right: badge.visible ? badge.left : parent.right; verticalCenter: parent.verticalCenter }
            text: field.label
        }
        Kit.Label {
            id: badge
            objectName: "meta-mixed-" + field.key
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            visible: field.shown.field_mixed(field.key)
            mono: true
            size: 9.5
            text: "MIXED"
            color: Theme.accent
        }
    }

    InputField {
        id: input
        objectName: "meta-field-" + field.key
        width: field.width
        height: 32
        placeholder: field.shown.field_placeholder(field.key)
        background: Rectangle {
            color: Theme.surface
            border.width: 1
            border.color: input.activeFocus ? Theme.accent : Theme.border
        }
        Component.onCompleted: text = field.shown.field_text(field.key)
        onTextChanged: field.editor.set_field_text(field.key, text)
        // Before the input's own handling, so that Escape and Ctrl+Return reach the editor.
        Keys.onPressed: event => event.accepted = field.editor.editor_key_down(event.key, event.modifiers)
    }
}
