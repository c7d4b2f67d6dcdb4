import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The strip over the albums: the sort and its direction, the grouping, the layout, the chips with
// the "+ Filter" menu, and how many releases the page lists. Every control edits the page in place.
Rectangle {
    id: bar
    required property BrowseModel browse
    required property Navigator navigator

    objectName: "browse-toolbar"
    implicitHeight: Math.max(46, flow.implicitHeight + 2 * Theme.rem(0.5))
    color: Theme.background

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.border
    }

    Flow {
        id: flow
        anchors {
            left: parent.left
            right: count.left
            leftMargin: Theme.rem(1.25)
            rightMargin: Theme.rem(0.75)
            verticalCenter: parent.verticalCenter
        }
        spacing: Theme.rem(0.5)

        // Each group of controls wraps as one, so that a narrow window never parts a choice from
        // its neighbours.
        Row {
            objectName: "sort-group"
            spacing: Theme.rem(0.5)
            rightPadding: Theme.rem(0.5)
            TextButton {
                id: sort_button
                objectName: "sort"
                label: "Sort: " + bar.browse.sort_label + " ▾"
                onClicked: sort_menu.menu().popup(sort_button, 0, sort_button.height)
            }
            Rectangle {
                objectName: "direction"
                visible: !bar.browse.shuffled
                width: 26
                height: 26
                color: "transparent"
                IconImage {
                    anchors.centerIn: parent
                    icon: bar.browse.descending ? Icon.ArrowDown : Icon.ArrowUp
                    size: 13
                    color: direction_area.containsMouse ? Theme.text : Theme.muted
                }
                ClickArea {
                    id: direction_area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.navigator.toggle_browse_sort_direction()
                }
                Accessible.role: Accessible.Button
                Accessible.name: bar.browse.descending ? "Descending" : "Ascending"
            }
        }
        Row {
            objectName: "group-group"
            spacing: Theme.rem(0.5)
            rightPadding: Theme.rem(0.5)
            Repeater {
                model: ["None", "Artist", "Year"]
                OptionButton {
                    required property int index
                    required property string modelData
                    objectName: "group-" + index
                    label: modelData
                    selected: bar.browse.group === index
                    onClicked: bar.navigator.set_browse_group(index)
                }
            }
        }
        Row {
            objectName: "layout-group"
            spacing: Theme.rem(0.5)
            rightPadding: Theme.rem(0.5)
            Repeater {
                model: ["Grid", "Contact", "Table", "Split"]
                OptionButton {
                    required property int index
                    required property string modelData
                    objectName: "layout-" + index
                    label: modelData
                    selected: bar.browse.view_mode === index
                    onClicked: bar.navigator.set_browse_view_mode(index)
                }
            }
        }
        Repeater {
            model: bar.browse.chips
            Rectangle {
                id: chip
                required property int index
                required property string modelData
                objectName: "chip-" + index
                height: 25
                width: chip_row.implicitWidth + Theme.rem(0.5) + Theme.rem(0.375)
                color: Theme.selection
                border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, Theme.accent.a * 0.45)
                Row {
                    id: chip_row
                    x: Theme.rem(0.5)
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.rem(0.375)
                    Kit.Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData
                        mono: true
                        size: 11
                    }
                    Rectangle {
                        objectName: "chip-x-" + chip.index
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        color: close_area.containsMouse ? Theme.hover : "transparent"
                        IconImage {
                            anchors.centerIn: parent
                            icon: Icon.Close
                            size: 10.5
                            color: Theme.muted
                        }
                        ClickArea {
                            id: close_area
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: bar.navigator.remove_browse_filter(chip.index)
                        }
                        Accessible.role: Accessible.Button
                        Accessible.name: "Remove " + chip.modelData
                    }
                }
            }
        }
        TextButton {
            objectName: "clear-filters"
            visible: bar.browse.chips.length >= 2
            label: "Clear filters"
            row_height: 25
            onClicked: bar.navigator.clear_browse_filters()
        }
        TextButton {
            id: filter_button
            objectName: "add-filter"
            label: "+ Filter"
            onClicked: {
                const menu = filter_menu.menu()
                // Its hundreds of rows are made anew only for new shelves.
                const generation = bar.browse.filter_generation()
                if (menu.made_for !== generation) {
                    menu.rows_wanted = false
                    menu.options = bar.browse.filter_options()
                    menu.made_for = generation
                }
                menu.popup(filter_button, 0, filter_button.height)
            }
        }
    }

    Kit.Label {
        id: count
        objectName: "browse-count"
        anchors { right: parent.right; rightMargin: Theme.rem(1.25); verticalCenter: parent.verticalCenter }
        text: bar.browse.count_text
        mono: true
        size: 11.5
        color: Theme.muted
    }

    LazyMenu {
        id: sort_menu
        sourceComponent: PopupMenu {
            id: sort_choices
            objectName: "sort-menu"
            Instantiator {
                model: sort_choices.visible ? bar.browse.sort_options() : []
                delegate: PopupMenuItem {
                    required property int index
                    required property var modelData
                    objectName: "sort-menu-" + index
                    label: modelData.label
                    checkable: true
                    checked: modelData.checked
                    onTriggered: bar.navigator.set_browse_sort(modelData.key)
                }
                onObjectAdded: (index, item) => sort_choices.insertItem(index, item)
                onObjectRemoved: (index, item) => sort_choices.removeItem(item)
            }
            MenuSeparator {}
            PopupMenuItem {
                objectName: "sort-menu-shuffle"
                label: "Shuffle"
                onTriggered: bar.navigator.shuffle_browse()
            }
        }
    }

    // Release type, decade, genre and label, each a submenu that scrolls within 400 px, then the flags.
    // The submenus' rows, hundreds with a large library's labels, are made once the menu is on the
    // screen, a slice at a time between frames, and kept while the shelves they show are.
    LazyMenu {
        id: filter_menu
        sourceComponent: PopupMenu {
            id: filter_choices
            objectName: "filter-menu"
            property var options: ({})
            property real made_for: -1
            property bool rows_wanted: false
            onOpened: if (!rows_wanted) bar.Window.window.frameSwapped.connect(want_rows)
            function want_rows() {
                bar.Window.window.frameSwapped.disconnect(want_rows)
                rows_wanted = true
            }
            Instantiator {
                model: filter_choices.options.sections ?? []
                delegate: PopupMenu {
                    id: section
                    required property int index
                    required property var modelData
                    objectName: "filter-section-" + index
                    title: modelData.title
                    most_height: 400
                    Instantiator {
                        model: filter_choices.rows_wanted ? section.modelData.rows : []
                        asynchronous: true
                        delegate: PopupMenuItem {
                            required property int index
                            required property var modelData
                            objectName: "filter-menu-" + section.index + "-" + index
                            label: modelData.label
                            onTriggered: bar.navigator.add_browse_filter(modelData.kind, modelData.key, modelData.decade)
                        }
                        // Made between frames, the rows may come in out of their order: each goes
                        // after the last one made before it.
                        onObjectAdded: (index, item) => {
                            let at = section.count
                            while (at > 0 && section.itemAt(at - 1).index > index) --at
                            section.insertItem(at, item)
                        }
                        onObjectRemoved: (index, item) => section.removeItem(item)
                    }
                }
                onObjectAdded: (index, menu) => filter_choices.insertMenu(index, menu)
                onObjectRemoved: (index, menu) => filter_choices.removeMenu(menu)
            }
            MenuSeparator { id: flags_start }
            Instantiator {
                model: filter_choices.options.flags ?? []
                delegate: PopupMenuItem {
                    required property int index
                    required property var modelData
                    objectName: "filter-flag-" + index
                    label: modelData.label
                    onTriggered: bar.navigator.add_browse_filter(modelData.kind, modelData.key, modelData.decade)
                }
                onObjectAdded: (index, item) => filter_choices.insert_after(flags_start, index, item)
                onObjectRemoved: (index, item) => filter_choices.removeItem(item)
            }
        }
    }
}
