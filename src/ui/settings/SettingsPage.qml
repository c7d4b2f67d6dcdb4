import QtQuick
import QtQuick.Layouts
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The Settings page: its header and the five numbered sections, scrolled as one column that never
// grows wider than 820 px.
Flickable {
    id: page
    required property VantorView view

    objectName: "settings-scroll"
    contentHeight: column.implicitHeight + 2 * Theme.rem(1.75)
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    // The control with the keys stays in view, and Page Up, Page Down, Home and End scroll the page.
    ScrollKeys {
        id: scroll_keys
        page: page
    }
    Keys.onPressed: event => scroll_keys.press(event)

    SettingsModel {
        id: settings
        view: page.view
    }

    Rectangle {
        parent: page
        anchors.fill: parent
        z: -1
        color: Theme.background
    }

    Column {
        id: column
        x: Theme.rem(2)
        y: Theme.rem(1.75)
        width: Math.min(820, page.width - 2 * Theme.rem(2))
        bottomPadding: Theme.rem(3)

        Item {
            width: parent.width
            implicitHeight: header.implicitHeight + Theme.rem(1) + 1

            RowLayout {
                id: header
                width: parent.width
                spacing: Theme.rem(1)
                Column {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBottom
                    spacing: Theme.rem(0.25)
                    SectionLabel {
                        objectName: "settings-caption"
                        color: Theme.accent
                        text: settings.caption
                    }
                    Kit.Label {
                        size: 32
                        font.family: Theme.display_family
                        font.weight: Font.Bold
                        lineHeightMode: Text.FixedHeight
                        lineHeight: 36
                        text: "Settings"
                    }
                }
                BorderedButton {
                    objectName: "set-reset-defaults"
                    Layout.alignment: Qt.AlignBottom
                    label: "Reset Defaults"
                    onClicked: page.view.settings_tasks.reset_defaults()
                }
            }

            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: Theme.border
            }
        }

        AudioSection { width: parent.width; view: page.view; model: settings }
        AppearanceSection { width: parent.width; view: page.view; model: settings }
        LibrarySection { width: parent.width; view: page.view; model: settings }
        ServerSection { width: parent.width; view: page.view; model: settings }
        StorageSection { width: parent.width; view: page.view; model: settings }
    }
}
