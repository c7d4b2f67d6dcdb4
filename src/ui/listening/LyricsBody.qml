import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The playing track's lyrics. Synced lines light as they are sung and a click on a timed one
// goes there; plain lines read as a poem. Without lyrics the track's notes stand in, if any.
// From the keyboard the timed lines are one stop, which starts on the line being sung: the arrows
// move its framed line and Enter goes there as a click does.
Item {
    id: body
    required property ListeningModel model

    implicitHeight: content.height

    Column {
        id: content
        width: body.width

        Kit.Label {
            objectName: "ls-lyrics-loading"
            visible: body.model.lyrics_state === 0
            topPadding: 24
            bottomPadding: 24
            mono: true
            size: 12
            color: Theme.muted
            text: "Loading lyrics…"
        }

        Rectangle {
            objectName: "ls-notes"
            visible: body.model.lyrics_state === 1 && body.model.notes.length > 0
            width: Math.min(640, body.width)
            height: visible ? notes.implicitHeight + 40 : 0
            color: Theme.surface
            border.width: 1
            border.color: Theme.border
            Column {
                id: notes
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 8
                SectionLabel {
                    text: "NOTES"
                }
                Kit.Label {
                    objectName: "ls-notes-text"
                    width: parent.width
                    font.family: Theme.serif_family
                    size: 15.5
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 24
                    wrapMode: Text.Wrap
                    maximumLineCount: 1000
                    elide: Text.ElideNone
                    text: body.model.notes
                }
            }
        }

        Column {
            objectName: "ls-no-lyrics"
            visible: body.model.lyrics_state === 1 && body.model.notes.length === 0
            topPadding: 32
            bottomPadding: 32
            spacing: 6
            IconImage {
                icon: Icon.QueueMusic
                size: 22
                color: Theme.alpha(Theme.muted, 0.45)
            }
            Kit.Label {
                size: 14
                font.weight: Font.Medium
                color: Theme.muted
                text: "No lyrics available"
            }
        }

        Column {
            id: lines
            objectName: "ls-lyrics-lines"
            visible: body.model.lyrics_state === 2
            width: Math.min(body.model.synced ? 680 : 640, body.width)
            topPadding: 8
            bottomPadding: 8
            spacing: body.model.synced ? 10 : 6

            /// The line the keys are on.
            property int keyed: -1
            // The page keeps the framed line in view, as it does a list's current row.
            readonly property bool interactive: false
            readonly property Item currentItem: activeFocus && keyed >= 0 ? line_items.itemAt(keyed) : null
            /// The nearest timed line from `from` on in the direction of `step`, or -1.
            function timed_from(from, step) {
                for (let index = from; index >= 0 && index < line_items.count; index += step) {
                    if (body.model.line_timed[index] === true) return index
                }
                return -1
            }
            activeFocusOnTab: visible && body.model.synced && timed_from(0, 1) >= 0
            onActiveFocusChanged: {
                if (!activeFocus) return
                const sung = body.model.current_line
                keyed = sung >= 0 && body.model.line_timed[sung] === true ? sung : timed_from(Math.max(sung, 0), 1)
            }
            Keys.onUpPressed: keyed = Math.max(timed_from(keyed - 1, -1), timed_from(0, 1))
            Keys.onDownPressed: {
                const next = timed_from(keyed + 1, 1)
                if (next >= 0) keyed = next
            }
            Keys.onReturnPressed: if (keyed >= 0) body.model.seek_to_line(keyed)
            Keys.onEnterPressed: if (keyed >= 0) body.model.seek_to_line(keyed)

            Repeater {
                id: line_items
                model: body.model.lines
                delegate: Rectangle {
                    id: line
                    required property int index
                    required property string modelData
                    readonly property bool synced: body.model.synced
                    readonly property bool timed: body.model.line_timed[index] === true
                    readonly property bool current: synced && index === body.model.current_line
                    readonly property bool before: synced && body.model.current_line >= 0 && index < body.model.current_line

                    objectName: "ls-lyr-ln-" + index
                    width: parent.width
                    height: text.implicitHeight + (synced ? 8 : 0)
                    color: current ? Theme.selection : timed && area.containsMouse ? Theme.hover : "transparent"

                    FocusFrame {
                        objectName: "lyrics-focus"
                        shown: lines.activeFocus && line.index === lines.keyed
                    }

                    Rectangle {
                        visible: line.current
                        width: 2
                        height: parent.height
                        color: Theme.accent
                    }

                    Kit.Label {
                        id: text
                        objectName: "ls-lyr-text-" + line.index
                        x: line.synced ? 10 : 0
                        y: line.synced ? 4 : 0
                        width: parent.width - 2 * x
                        wrapMode: Text.Wrap
                        maximumLineCount: 1000
                        elide: Text.ElideNone
                        font.family: line.synced ? Theme.display_family : Theme.serif_family
                        size: !line.synced ? 16.5 : line.current ? 22 : 17
                        lineHeightMode: Text.FixedHeight
                        lineHeight: !line.synced ? 25 : line.current ? 29 : 24
                        font.weight: line.current ? Font.Bold : Font.Normal
                        color: !line.synced || line.current ? Theme.text
                                                            : line.before ? Theme.alpha(Theme.muted, 0.62) : Theme.muted
                        text: line.modelData
                    }

                    MouseArea {
                        id: area
                        anchors.fill: parent
                        enabled: line.timed
                        hoverEnabled: true
                        cursorShape: line.timed ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: body.model.seek_to_line(line.index)
                    }
                }
            }
        }
    }
}
