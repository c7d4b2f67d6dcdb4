import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The release types of the library with their album counts; a row opens the albums of its type.
ListView {
    id: list
    required property VantorView view
    readonly property Navigator navigator: view.navigator
    readonly property int row_height: [30, 36, 42][view.preferences.density] ?? 36

    objectName: "facet"
    // Its current row's unseen highlight jumps: gliding, it would draw frames for seconds.
    highlightMoveDuration: 0
    highlightResizeDuration: 0
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: navigator.section_kind === 6 ? release_types : null
    ScrollBar.vertical: ScrollBar {}

    ReleaseTypeModel {
        id: release_types
        library: list.view.library
    }

    EmptyLibrary {
        id: empty_library
        view: list.view
    }

    // Without any release there is no type: the page says why.
    Column {
        objectName: "facet-empty"
        parent: list
        // The model first: the count read while the list takes its model on loops the binding.
        visible: list.model !== null && list.count === 0
        anchors.centerIn: list
        spacing: Theme.rem(0.625)
        IconImage {
            anchors.horizontalCenter: parent.horizontalCenter
            icon: Icon.Disc
            size: 28
            color: Theme.alpha(Theme.muted, 0.45)
        }
        Kit.Label {
            objectName: "facet-empty-title"
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: Theme.display_family
            size: 20
            font.weight: Font.Bold
            text: empty_library.title.length > 0 ? empty_library.title : "No release types"
        }
        Kit.Label {
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: Theme.display_family
            size: 13
            color: Theme.muted
            text: empty_library.text.length > 0 ? empty_library.text : "No release in the library names its type."
        }
    }

    ListScrollKeeper {
        list: list
        navigator: list.navigator
    }

    delegate: Rectangle {
        id: row
        required property int index
        required property string name
        required property string key
        required property string count

        objectName: "facet-row-" + index
        width: ListView.view.width
        height: list.row_height
        color: area.containsMouse ? Theme.list_hover : "transparent"

        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.border
        }

        Kit.Label {
            anchors {
                left: parent.left
                right: count_label.left
                leftMargin: Theme.rem(1.25)
                rightMargin: Theme.rem(0.75)
                verticalCenter: parent.verticalCenter
            }
            text: row.name
            size: 13.5
            font.weight: Font.Medium
        }

        Kit.Label {
            id: count_label
            anchors { right: parent.right; rightMargin: Theme.rem(1.25); verticalCenter: parent.verticalCenter }
            mono: true
            size: 11.5
            text: row.count
            color: Theme.muted
        }

        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: list.navigator.open_release_type(row.key)
        }

        Accessible.role: Accessible.ListItem
        Accessible.name: name
    }
}
