import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// One row of the palette: its kind, a cover or a scheme's colours, the title and description, and
// the key that runs it. A click runs it; ⌘ plays an album, ⌥ queues it next or previews a track.
Rectangle {
    id: row
    required property int index
    required property string kind
    required property string title
    required property string description
    required property string hint
    required property string cover_path
    required property bool has_art
    required property var swatch
    required property CommandPaletteModel rows
    property ArtLru art_cache: null

    readonly property bool selected: index === rows.selected

    objectName: "pal-item-" + index
    color: selected ? Theme.accent_tint : hover.hovered ? Theme.hover : "transparent"

    HoverHandler {
        id: hover
        onHoveredChanged: row.rows.hover(hovered ? row.index : -1)
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => row.rows.run(row.index, (mouse.modifiers & Qt.ControlModifier) !== 0,
                                         (mouse.modifiers & Qt.AltModifier) !== 0)
    }

    Rectangle {
        visible: row.selected
        width: 2
        height: parent.height
        color: Theme.accent
    }

    Row {
        x: Theme.rem(1)
        width: parent.width - 2 * Theme.rem(1)
        height: parent.height
        spacing: Theme.rem(0.75)

        Kit.Label {
            anchors.verticalCenter: parent.verticalCenter
            width: 58
            mono: true
            size: 9.5
            font.weight: Font.DemiBold
            text: row.kind
            color: row.selected ? Theme.accent : Theme.muted
        }

        CoverBox {
            id: thumb
            visible: row.has_art
            anchors.verticalCenter: parent.verticalCenter
            side: 28
            cache: row.art_cache
            source: row.cover_path
        }

        Row {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 58 - parent.spacing - (thumb.visible ? thumb.width + parent.spacing : 0)
                   - (stripes.visible ? stripes.width + parent.spacing : 0)
                   - (key.visible ? key.width + parent.spacing : 0)
            spacing: Theme.rem(0.5)
            Kit.Label {
                id: title_text
                anchors.baseline: description_text.baseline
                width: Math.min(implicitWidth, texts.width)
                size: 13.5
                font.weight: row.selected ? Font.DemiBold : Font.Medium
                text: row.title
            }
            Kit.Label {
                id: description_text
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, texts.width - title_text.width - texts.spacing)
                visible: width > 0
                font.family: Theme.display_family
                size: 11.5
                text: row.description
                color: Theme.muted
            }
        }

        Rectangle {
            id: stripes
            visible: row.swatch.length === 4
            anchors.verticalCenter: parent.verticalCenter
            width: 8 + 6 + 5 + 7 + 2
            height: 16
            color: "transparent"
            border.width: 1
            border.color: Theme.border
            Row {
                x: 1
                y: 1
                Repeater {
                    model: row.swatch.length === 4 ? [8, 6, 5, 7] : []
                    Rectangle {
                        required property int index
                        required property int modelData
                        width: modelData
                        height: 14
                        color: row.swatch[index]
                    }
                }
            }
        }

        KeyCap {
            id: key
            visible: row.hint.length > 0
            anchors.verticalCenter: parent.verticalCenter
            label: row.hint
        }
    }
}
