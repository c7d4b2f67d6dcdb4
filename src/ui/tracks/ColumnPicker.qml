import QtQuick
import Vantor

// The button that shows and hides the columns of a table, and puts them back as built.
Item {
    id: picker
    required property Columns columns
    /// The table of `Columns`, and its Title, which always shows.
    property int table: 0
    property int title_column: 0
    objectName: "col-picker"
    implicitWidth: 22
    implicitHeight: 22

    IconImage {
        anchors.centerIn: parent
        icon: Icon.Sliders
        size: 13
        color: area.containsMouse ? Theme.text : Theme.muted
    }
    ClickArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: picker.toggle_menu()
    }
    function toggle_menu() {
        if (menu.opened) menu.close()
        else menu.popup(picker, 0, picker.height)
    }
    Accessible.role: Accessible.Button
    Accessible.name: "Columns"

    PopupMenu {
        id: menu
        objectName: "dropdown-menu:col-picker"

        Instantiator {
            model: picker.table === 0 ? picker.columns.track_picker : picker.columns.album_picker
            delegate: PopupMenuItem {
                required property var modelData
                objectName: "col-picker-" + modelData.column
                label: modelData.label
                checkable: true
                checked: modelData.visible
                enabled: modelData.column !== picker.title_column
                onTriggered: picker.columns.toggle_column(picker.table, modelData.column)
            }
            onObjectAdded: (index, item) => menu.insertItem(index, item)
            onObjectRemoved: (index, item) => menu.removeItem(item)
        }
        MenuSeparator {}
        PopupMenuItem {
            objectName: "col-picker-reset"
            label: "Reset columns"
            onTriggered: picker.columns.reset_columns(picker.table)
        }
    }
}
