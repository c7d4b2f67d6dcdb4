import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The command palette over the window: what was typed, the rows it finds, and the keys that run
// them. Made while the navigator says it is open; every way of closing goes through the navigator.
Item {
    id: command_palette
    required property VantorView view
    required property KeyDispatcher dispatcher
    property ArtLru art_cache: null
    readonly property real row_height: 40

    anchors.fill: parent

    // Made as it opens, and unmade with its rows as it closes.
    Loader {
        anchors.fill: parent
        active: command_palette.view.navigator.palette_open
        sourceComponent: card
    }

    Component {
        id: card
        Modal {
            readonly property CommandPaletteModel rows: rows_model
            objectName: "palette-backdrop"
            card_name: "palette-modal"
            card_width: 650
            card_max_share: 0.92
            card_top: 72
            // The card's border shows around its three parts, which fill the rest of it.
            card_padding: 1
            card_spacing: 0
            card_color: Theme.raised
            onDismissed: command_palette.view.navigator.close_palette()
            // The rows of the empty query, and the keys in the field.
            Component.onCompleted: {
                rows_model.reset()
                input.forceActiveFocus()
            }

            CommandPaletteModel {
                id: rows_model
                view: command_palette.view
                onSelected_changed: list.positionViewAtIndex(selected, ListView.Contain)
            }

            Connections {
                target: command_palette.dispatcher
                function onPalette_key(action) { rows_model.key(action) }
            }

            Rectangle {
                width: parent.width
                height: 48
                color: Theme.surface
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 1
                    color: Theme.border
                }
                Row {
                    x: Theme.rem(1)
                    width: parent.width - 2 * Theme.rem(1)
                    height: parent.height
                    spacing: Theme.rem(0.625)
                    IconImage {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: Icon.Search
                        size: 15
                        color: Theme.accent
                    }
                    InputField {
                        id: input
                        objectName: "palette-input"
                        // Its arrows move through the rows below, at which Tab does not stop.
                        readonly property Item steers: list
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 15 - esc.width - 2 * parent.spacing
                        height: 36
                        leftPadding: 0
                        font.pixelSize: Theme.font_px(15)
                        placeholder: "Search library or run a command\u2026"
                        background: Item {}
                        onTextChanged: rows_model.query = text
                    }
                    KeyCap {
                        id: esc
                        anchors.verticalCenter: parent.verticalCenter
                        label: "ESC"
                    }
                }
            }

            Rectangle {
                width: parent.width
                // Whole pixels, so that the footer below meets the card's border without a seam.
                height: Math.round(rows_model.count > 0 ? list.height + 2 * Theme.rem(0.375) : empty.implicitHeight)
                color: Theme.raised

                ListView {
                    id: list
                    objectName: "palette-list"
                    // Its current row's unseen highlight jumps: gliding, it would draw frames for seconds.
                    highlightMoveDuration: 0
                    highlightResizeDuration: 0
                    y: Theme.rem(0.375)
                    width: parent.width
                    height: Math.min(rows_model.count * command_palette.row_height, 404)
                    visible: rows_model.count > 0
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: rows_model
                    ScrollBar.vertical: ScrollBar {}
                    delegate: PaletteRow {
                        width: list.width
                        height: command_palette.row_height
                        rows: rows_model
                        art_cache: command_palette.art_cache
                    }
                }

                Column {
                    id: empty
                    visible: rows_model.count === 0
                    width: parent.width
                    padding: Theme.rem(2)
                    Kit.Label {
                        objectName: "palette-empty"
                        width: parent.width - 2 * parent.padding
                        horizontalAlignment: Text.AlignHCenter
                        mono: true
                        size: Theme.rem(0.75)
                        text: "No matching results"
                        color: Theme.muted
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: 30
                color: Theme.surface
                Rectangle {
                    width: parent.width
                    height: 1
                    color: Theme.border
                }
                Kit.Label {
                    anchors { left: parent.left; leftMargin: Theme.rem(1); verticalCenter: parent.verticalCenter }
                    width: parent.width - 2 * Theme.rem(1) - count_label.implicitWidth - Theme.rem(1)
                    mono: true
                    size: 10
                    text: rows_model.footer_hint
                    color: Theme.muted
                }
                Kit.Label {
                    id: count_label
                    objectName: "palette-count"
                    anchors { right: parent.right; rightMargin: Theme.rem(1); verticalCenter: parent.verticalCenter }
                    mono: true
                    size: 10
                    text: rows_model.count + " results"
                    color: Theme.muted
                }
            }
        }
    }
}
