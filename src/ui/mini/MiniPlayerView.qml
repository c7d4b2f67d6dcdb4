import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The mini player: the cover, what plays, a seek bar with the elapsed time, and close, previous,
// play and next. A press anywhere that is not a control moves the window.
Rectangle {
    id: mini
    required property VantorView view
    required property ArtLru art_cache
    readonly property MiniPlayerModel model: mini_model

    objectName: "mini-player"
    color: Theme.background

    MiniPlayerModel {
        id: mini_model
        view: mini.view
    }

    // Below every control, so that only presses they leave alone move the window.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: Window.window.startSystemMove()
    }

    Rectangle {
        id: cover
        objectName: "mini-cover"
        width: 112
        height: 112
        color: Theme.surface
        CoverImage {
            anchors.fill: parent
            visible: mini.model.cover_path.length > 0
            cache: mini.art_cache
            source: mini.model.cover_path
        }
        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: Theme.border
        }
    }

    Item {
        id: side
        x: cover.width + Theme.rem(0.75)
        y: Theme.rem(0.5)
        width: mini.width - x - Theme.rem(0.75)
        height: mini.height - 2 * Theme.rem(0.5)

        Item {
            id: top_row
            width: side.width
            height: Math.max(text_column.implicitHeight, 20)

            Column {
                id: text_column
                width: side.width - 20 - Theme.rem(0.5)
                spacing: Theme.rem(0.125)

                Kit.Label {
                    objectName: "mini-nothing"
                    visible: !mini.model.has_item
                    size: 12
                    color: Theme.muted
                    text: "Nothing playing"
                }
                Kit.Label {
                    objectName: "mini-title"
                    visible: mini.model.has_item
                    width: Math.min(implicitWidth, text_column.width)
                    size: 13.5
                    font.weight: Font.DemiBold
                    color: title_area.containsMouse && mini.model.has_album ? Theme.accent : Theme.text
                    text: mini.model.title
                    // Its press never moves the window; only with an album does it lead anywhere,
                    // and only then does Tab stop on it.
                    ClickArea {
                        id: title_area
                        anchors.fill: parent
                        tab_stop: mini.model.has_album
                        cursorShape: mini.model.has_album ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: mini.model.open_album()
                    }
                }
                Kit.Label {
                    objectName: "mini-artist"
                    visible: mini.model.has_item
                    width: text_column.width
                    size: 11.5
                    color: Theme.muted
                    text: mini.model.artist
                }
                Row {
                    visible: mini.model.has_item
                    width: text_column.width
                    spacing: Theme.rem(0.25)
                    LinkText {
                        objectName: "mini-label"
                        visible: mini.model.label.length > 0
                        width: Math.min(implicitWidth, text_column.width - catalog.implicitWidth
                                        - (catalog.visible ? Theme.rem(0.25) : 0))
                        mono: true
                        size: 11
                        font.underline: false
                        rest_color: Theme.muted
                        text: mini.model.label
                        onActivated: mini.model.open_label()
                    }
                    Kit.Label {
                        id: catalog
                        objectName: "mini-catno"
                        visible: mini.model.catalog_text.length > 0
                        mono: true
                        size: 11
                        color: Theme.muted
                        text: mini.model.catalog_text
                    }
                }
            }

            MiniButton {
                objectName: "mini-close"
                anchors.right: parent.right
                width: 20
                height: 20
                icon: Icon.Close
                onClicked: mini.model.close()
            }
        }

        Row {
            id: controls
            anchors.bottom: parent.bottom
            width: side.width
            height: 26
            spacing: Theme.rem(0.25)

            MiniButton {
                objectName: "mini-prev"
                icon: Icon.Previous
                onClicked: mini.model.previous_track()
            }
            MiniButton {
                objectName: "mini-play"
                icon: mini.model.playing ? Icon.Pause : Icon.Play
                onClicked: mini.model.toggle_play_pause()
            }
            MiniButton {
                objectName: "mini-next"
                icon: Icon.Next
                onClicked: mini.model.next_track()
            }

            Item {
                width: controls.width - 3 * 26 - 38 - 4 * controls.spacing
                height: 22
                anchors.verticalCenter: parent.verticalCenter

                SeekCanvas {
                    objectName: "mini-seek"
                    anchors.fill: parent
                    played: mini.model.played
                    hover: mini.model.hover
                    duration: mini.model.duration
                    peaks: mini.model.peaks
                    played_color: Theme.accent
                    rest_color: Theme.alpha(Theme.text, 0.2)
                    hover_line_color: Theme.alpha(Theme.text, 0.7)
                    emphasized: dragging
                    onDrag_started: fraction => mini.model.begin_seek(fraction)
                    onDragged: fraction => mini.model.drag_seek(fraction)
                    onDrag_ended: mini.model.end_seek()
                    onHovered: fraction => mini.model.hover_seek(fraction)
                }

                Rectangle {
                    objectName: "mini-seek-tip"
                    visible: mini.model.hover >= 0 && mini.model.duration > 0
                    x: Math.min(Math.max(mini.model.hover, 0.04), 0.96) * parent.width - 24
                    y: -24
                    width: 48
                    height: 19
                    color: Theme.raised
                    border.width: 1
                    border.color: Theme.border
                    Rectangle {
                        z: -1
                        x: 4
                        y: 4
                        width: parent.width
                        height: parent.height
                        color: Theme.shadow
                    }
                    Kit.Label {
                        anchors.centerIn: parent
                        mono: true
                        size: 10
                        font.weight: Font.DemiBold
                        text: mini.model.hover_text
                    }
                }
            }

            Kit.Label {
                objectName: "mini-time"
                width: 38
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                mono: true
                size: 10.5
                color: Theme.muted
                text: mini.model.elapsed_text
            }
        }
    }

    // The window draws no frame of its own: this edge sets it apart from the main window, above
    // the cover and the controls alike.
    Rectangle {
        objectName: "mini-edge"
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Theme.border
    }
}
