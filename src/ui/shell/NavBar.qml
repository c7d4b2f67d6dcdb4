import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The strip above the page: back and forward, the crumbs and title of the page, and the search field.
// Its empty middle moves the window.
Rectangle {
    id: bar
    required property VantorView view
    required property ShellState shell
    readonly property Navigator navigator: view.navigator

    height: 48
    color: "transparent"

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.border
    }

    Row {
        id: history
        x: Theme.rem(1)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.rem(0.125)

        NavButton {
            objectName: "back"
            icon: Icon.ChevronLeft
            enabled_look: bar.navigator.can_go_back
            accessible_name: "Back"
            onClicked: bar.navigator.go_back()
        }
        NavButton {
            objectName: "forward"
            icon: Icon.ChevronRight
            enabled_look: bar.navigator.can_go_forward
            accessible_name: "Forward"
            onClicked: bar.navigator.go_forward()
        }
    }

    Item {
        id: middle
        anchors {
            left: history.right
            right: search.left
            leftMargin: Theme.rem(0.5) + Theme.rem(0.375)
            rightMargin: Theme.rem(0.5)
            top: parent.top
            bottom: parent.bottom
        }

        WindowDragArea { anchors.fill: parent }

        Row {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: Theme.rem(0.375)

            // The crumbs share at most 220 px: each gives up width in proportion to its own, down to
            // 28 px where there are several, and ends in an ellipsis.
            Item {
                id: trail
                readonly property real most: 220
                readonly property real least: crumb_repeater.count > 1 ? 28 : 0
                // Every crumb at its whole width, with the separators.
                readonly property real natural: {
                    let total = 0
                    for (let i = 0; i < crumb_repeater.count; ++i) {
                        const crumb = crumb_repeater.itemAt(i)
                        if (crumb) total += crumb.natural + crumb.separator_width
                    }
                    return total
                }
                readonly property real overflow: Math.max(0, natural - most)
                readonly property real labels_natural: {
                    let total = 0
                    for (let i = 0; i < crumb_repeater.count; ++i) {
                        const crumb = crumb_repeater.itemAt(i)
                        if (crumb) total += crumb.natural
                    }
                    return total
                }
                visible: bar.shell.crumbs.length > 0
                width: Math.min(crumbs.implicitWidth, most)
                height: crumbs.implicitHeight
                anchors.verticalCenter: parent.verticalCenter

                // A press on the trail never moves the window.
                MouseArea { anchors.fill: parent }

                // A trail too long for its room is cut, with room around it for the frame of the keys.
                FrameRoomClip {
                    Row {
                        id: crumbs
                        Repeater {
                            id: crumb_repeater
                            model: bar.shell.crumbs
                            Row {
                                id: crumb
                                required property int index
                                required property string modelData
                                readonly property real natural: crumb_label.implicitWidth
                                readonly property real separator_width: separator.visible ? separator.implicitWidth : 0
                                Kit.Label {
                                    id: separator
                                    visible: crumb.index > 0
                                    text: ","
                                    size: 13.5
                                    color: Theme.muted
                                    rightPadding: 3.5
                                }
                                Kit.Label {
                                    id: crumb_label
                                    objectName: "top-crumb-parent-" + crumb.index
                                    text: crumb.modelData
                                    size: 13.5
                                    font.family: Theme.display_family
                                    font.weight: Font.Medium
                                    color: crumb_area.containsMouse ? Theme.accent : Theme.muted
                                    width: trail.labels_natural > 0
                                           ? Math.max(Math.min(trail.least, crumb.natural),
                                                      crumb.natural - trail.overflow * crumb.natural / trail.labels_natural)
                                           : crumb.natural
                                    ClickArea {
                                        id: crumb_area
                                        anchors.fill: parent
                                        hoverEnabled: true
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: bar.shell.open_crumb(crumb.index)
                                    }
                                    Accessible.role: Accessible.Link
                                }
                            }
                        }
                    }
                }
            }

            // The separator leads to a title; a page that shows its own name in its header has none.
            Kit.Label {
                objectName: "top-crumb-separator"
                visible: trail.visible && title.visible
                anchors.verticalCenter: parent.verticalCenter
                mono: true
                size: Theme.rem(0.75)
                text: "/"
                color: Theme.alpha(Theme.muted, 0.5)
            }

            Kit.Label {
                id: title
                objectName: "page-title"
                visible: bar.shell.title_visible && text.length > 0
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - (trail.visible ? trail.width + 20 : 0))
                text: bar.shell.title
                size: 16
                font.family: Theme.display_family
                font.weight: Font.Bold
            }
        }
    }

    Rectangle {
        id: search
        anchors { right: parent.right; rightMargin: Theme.rem(1); verticalCenter: parent.verticalCenter }
        width: 244
        height: 28
        color: Theme.muted_background
        border.width: 1
        // The field draws no frame of its own here: the box takes the accent while it has the keys.
        border.color: field.activeFocus ? Theme.accent : Theme.border

        IconImage {
            id: magnifier
            x: Theme.rem(0.625)
            anchors.verticalCenter: parent.verticalCenter
            icon: Icon.Search
            size: 13
            color: Theme.muted
        }

        InputField {
            id: field
            objectName: "search-input"
            anchors {
                left: magnifier.right
                right: parent.right
                leftMargin: Theme.rem(0.375) - leftPadding
                verticalCenter: parent.verticalCenter
            }
            height: parent.height - 2
            placeholder: "Search…"
            background: null
            // Only what the user types searches; a query the program puts here does not.
            onTextEdited: bar.navigator.search_for(text)
            onCleared: bar.navigator.search_for("")
        }
    }

    Connections {
        target: bar.navigator
        function onSearch_text_requested(text) {
            if (field.text !== text) field.text = text
        }
        function onSearch_focus_requested() { field.forceActiveFocus() }
    }
}
