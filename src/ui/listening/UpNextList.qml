import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The entries after the one playing, in the queue's stored order: a click plays one, the cross
// that shows on hover removes it. From the keyboard the list is one stop: the arrows move its
// framed row, Enter plays it and Delete removes it.
Column {
    id: list
    required property ListeningModel model
    required property ArtLru art_cache
    /// The row the keys are on.
    property int current: 0
    // The page keeps the framed row in view, as it does a list's current row.
    readonly property bool interactive: false
    readonly property Item currentItem: activeFocus ? rows.itemAt(Math.min(current, rows.count - 1)) : null

    spacing: 2

    activeFocusOnTab: rows.count > 0
    Keys.onUpPressed: current = Math.max(0, current - 1)
    Keys.onDownPressed: current = Math.min(rows.count - 1, current + 1)
    Keys.onReturnPressed: act(false)
    Keys.onEnterPressed: act(false)
    Keys.onDeletePressed: act(true)
    function act(remove) {
        const row = rows.itemAt(Math.min(current, rows.count - 1))
        if (row === null) return
        if (remove) list.model.remove_queue_item(row.queue_index, row.track_id)
        else list.model.play_queue_item(row.queue_index, row.track_id)
    }

    Kit.Label {
        objectName: "ls-upnext-empty"
        visible: list.model.upcoming_count === 0
        topPadding: 24
        bottomPadding: 24
        mono: true
        size: 12
        color: Theme.muted
        text: "Queue is empty."
    }

    Repeater {
        id: rows
        model: list.model.up_next
        delegate: Rectangle {
            id: row
            required property int index
            required property int queue_index
            required property string track_id
            required property string title
            required property var artists
            required property string cover_path
            required property string time

            objectName: "ls-upnext-" + queue_index
            width: list.width
            height: 38
            color: area.containsMouse || remove_area.containsMouse ? Theme.hover : "transparent"

            FocusFrame {
                objectName: "upnext-focus"
                shown: list.activeFocus && row.index === Math.min(list.current, rows.count - 1)
            }

            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: list.model.play_queue_item(row.queue_index, row.track_id)
            }

            Row {
                anchors { fill: parent; leftMargin: 10; rightMargin: 10 }
                spacing: 12

                Kit.Label {
                    width: 24
                    anchors.verticalCenter: parent.verticalCenter
                    mono: true
                    size: 10.5
                    color: Theme.muted
                    text: row.queue_index + 1
                }
                Rectangle {
                    width: 28
                    height: 28
                    anchors.verticalCenter: parent.verticalCenter
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.border
                    CoverImage {
                        anchors.fill: parent
                        anchors.margins: 1
                        visible: row.cover_path.length > 0
                        cache: list.art_cache
                        source: row.cover_path
                    }
                }
                Kit.Label {
                    width: Math.max(0, parent.width - 24 - 28 - artist_box.width - 22 - 42 - 5 * 12)
                    anchors.verticalCenter: parent.verticalCenter
                    size: 13.5
                    font.weight: Font.Medium
                    text: row.title
                }
                Item {
                    id: artist_box
                    width: Math.min(220, parent.width / 4)
                    height: parent.height
                    ArtistCredits {
                        id: credits
                        objectName: "ls-up-art-" + row.queue_index
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: implicitHeight
                        names: row.artists
                        size: 12.5
                        onActivated: artist => list.model.open_queue_artist(row.index, artist)
                    }
                }
                Rectangle {
                    objectName: "ls-up-rm-" + row.queue_index
                    width: 22
                    height: 22
                    anchors.verticalCenter: parent.verticalCenter
                    opacity: area.containsMouse || remove_area.containsMouse ? 1 : 0
                    color: remove_area.containsMouse ? Theme.surface : "transparent"
                    IconImage {
                        anchors.centerIn: parent
                        icon: Icon.Close
                        size: 11.5
                        color: Theme.muted
                    }
                    MouseArea {
                        id: remove_area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: list.model.remove_queue_item(row.queue_index, row.track_id)
                    }
                }
                Kit.Label {
                    width: 42
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    mono: true
                    size: 11
                    color: Theme.muted
                    text: row.time
                }
            }
        }
    }
}
