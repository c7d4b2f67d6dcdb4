import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// One track of a list: the number, or the playing mark, then a cell per visible column, each
// where the table's layout puts it. A click on the row plays from it; the links, stars and
// buttons inside take their own clicks.
Rectangle {
    id: row
    required property int index
    required property string track_id
    required property string number
    required property string title
    required property string remixer
    required property var artists
    required property string album
    required property bool album_link
    required property string label
    required property bool label_link
    required property string year
    required property bool year_link
    required property string bpm
    required property string plays
    required property string last_played
    required property string time
    required property int rating
    required property bool starred
    required property bool current
    required property bool offline

    required property TrackRows rows
    required property TrackTableLayout layout
    /// What a drag of the row carries to the queue drawer; none, and the row does not drag.
    property LibraryDrag drag_ghost: null
    /// A `PlaybackState` of the engine: the playing row shows whether it plays.
    required property int playback_state
    /// The table's drag preview; a playlist's rows are dragged onto one another to reorder them.
    property Item entry_ghost: null
    signal menu_requested(int row, point at)
    /// A click on the row, by either button, before what it does: its list takes the keys there.
    signal chosen()

    readonly property bool hovered: hover.hovered
    readonly property real padding: Theme.rem(0.625)

    function cell_x(column) { return padding + layout.xs[column] }
    function cell_width(column) { return layout.widths[column] }
    function shows(column) { return layout.xs[column] >= 0 }

    /// The name of the host's rows; a row is this name and its index.
    property string row_name: "track-row"

    objectName: row_name + "-" + index
    color: hovered ? Theme.list_hover : current ? Theme.accent_tint : "transparent"

    HoverHandler { id: hover }

    LibraryDragArea {
        id: area
        objectName: row.objectName + "-area"
        readonly property bool reorders: row.rows.playlist && row.entry_ghost !== null
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        ghost: row.drag_ghost
        track_id: row.track_id
        drag_label: "\u266a " + row.title
        onClicked: mouse => {
            row.chosen()
            if (mouse.button === Qt.RightButton) row.menu_requested(row.index, mapToItem(null, mouse.x, mouse.y))
            else if (mouse.modifiers & Qt.AltModifier) row.rows.preview(row.index)
            else row.rows.activate(row.index)
        }
        // The second click of a double click would start the row again.
        onDoubleClicked: {}
    }

    DropHighlight {
        enabled: area.reorders
        kind: "playlist-row"
        onDropped: drop => {
            row.rows.drop_row(drop.source.from_index, row.index)
            drop.accept()
        }
    }

    // The lead: the number, or what the playing row is doing.
    Item {
        x: row.padding
        width: row.layout.lead
        height: row.height
        // A playlist's entry is dragged by its number onto another entry to move it there.
        MouseArea {
            id: handle
            objectName: "reorder-handle"
            visible: area.reorders
            anchors.fill: parent
            cursorShape: Qt.OpenHandCursor
            preventStealing: true
            drag.target: area.reorders ? row.entry_ghost : null
            drag.threshold: 6
            onPressed: mouse => {
                const at = mapToItem(row.entry_ghost.parent, mouse.x, mouse.y)
                row.entry_ghost.x = at.x
                row.entry_ghost.y = at.y
                row.entry_ghost.from_index = row.index
                row.entry_ghost.label = "\u2195 " + row.title
                row.entry_ghost.source_area = handle
            }
            onReleased: if (drag.active) row.entry_ghost.Drag.drop()
            onClicked: mouse => {
                row.chosen()
                if (mouse.modifiers & Qt.AltModifier) row.rows.preview(row.index)
                else row.rows.activate(row.index)
            }
        }
        Kit.Label {
            anchors.verticalCenter: parent.verticalCenter
            visible: !row.current
            mono: true
            size: 11
            text: row.number
            color: Theme.muted
        }
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            active: row.current
            sourceComponent: IconImage {
                icon: row.rows.previewing ? Icon.Turntable : row.playback_state === 1 ? Icon.Waveform : Icon.Pause
                size: 13
                color: Theme.second_accent
            }
        }
    }

    Row {
        objectName: row.objectName + "-title"
        x: row.cell_x(0)
        width: row.cell_width(0)
        height: row.height
        spacing: Theme.rem(0.375)
        Kit.Label {
            id: title_text
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width - (dot.visible ? dot.width + parent.spacing : 0)
                            - (pill.visible ? pill.width + parent.spacing : 0))
            size: 13.5
            text: row.title
            font.weight: row.current ? Font.DemiBold : Font.Normal
            color: row.current ? Theme.accent : Theme.text
        }
        Rectangle {
            id: dot
            anchors.verticalCenter: parent.verticalCenter
            visible: row.offline
            width: 6
            height: 6
            radius: 3
            color: Theme.alpha(Theme.muted, 0.7)
        }
        Rectangle {
            id: pill
            anchors.verticalCenter: parent.verticalCenter
            visible: row.remixer.length > 0
            width: Math.min(pill_text.implicitWidth + Theme.rem(0.5), 110)
            height: pill_text.implicitHeight + 2
            color: Theme.raised
            border.width: 1
            border.color: Theme.border
            Kit.Label {
                id: pill_text
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - Theme.rem(0.5))
                mono: true
                size: 9.5
                text: row.remixer
                color: Theme.muted
            }
        }
    }

    ArtistCredits {
        objectName: row.objectName + "-tr-art"
        visible: row.shows(1)
        x: row.cell_x(1)
        width: row.cell_width(1)
        anchors.verticalCenter: parent.verticalCenter
        names: row.artists
        size: 13
        // The family that the column's width was fitted to.
        family: Theme.display_family
        // The names share the cell's width already; clipping costs the software renderer dearly.
        clip: false
        onActivated: index => row.rows.open_artist(row.index, index)
    }

    TrackLinkCell {
        objectName: row.objectName + "-album"
        column: 2
        row_item: row
        text: row.album
        link: row.album_link
        size: 13
        onActivated: row.rows.open_album(row.index)
    }
    TrackLinkCell {
        objectName: row.objectName + "-label"
        column: 3
        row_item: row
        text: row.label
        link: row.label_link
        mono: true
        size: 11.5
        onActivated: row.rows.open_label(row.index)
    }
    TrackLinkCell {
        objectName: row.objectName + "-year"
        column: 4
        row_item: row
        text: row.year
        link: row.year_link
        mono: true
        size: 11.5
        onActivated: row.rows.open_year(row.index)
    }
    TrackTextCell { column: 5; row_item: row; value: row.bpm; size: 11; align_right: true }
    TrackTextCell { column: 6; row_item: row; value: row.plays; align_right: true }
    TrackTextCell { column: 7; row_item: row; value: row.last_played }

    Loader {
        active: row.shows(8) && row.rows.history
        x: row.cell_x(8)
        width: row.cell_width(8)
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: RatingStars {
            objectName: row.objectName + "-rating"
            rating: row.rating
            onPicked: stars => row.rows.rate(row.index, stars)
        }
    }

    Item {
        objectName: row.objectName + "-star"
        visible: row.shows(9)
        x: row.cell_x(9) + (row.cell_width(9) - width) / 2
        width: 22
        height: 22
        anchors.verticalCenter: parent.verticalCenter
        IconImage {
            anchors.centerIn: parent
            icon: row.starred ? Icon.StarFilled : Icon.Star
            size: 13
            color: row.starred || star_area.containsMouse ? Theme.accent
                 : Theme.alpha(Theme.muted, row.hovered ? 1 : 0.35)
        }
        MouseArea {
            id: star_area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row.rows.toggle_star(row.index)
        }
        Accessible.role: Accessible.Button
        Accessible.name: row.starred ? "Remove favourite" : "Favourite track"
    }

    // The buttons are made only while the pointer is over the row, the only time they show. Where
    // the title took their slot, they stand over the cells before it, on the row's own colour.
    Loader {
        active: row.shows(11) && row.hovered
        x: row.cell_x(11) + row.cell_width(11) - width
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: Rectangle {
            width: buttons.width + (buttons.width > row.cell_width(11) ? Theme.rem(0.5) : 0)
            height: buttons.height
            color: Qt.tint(Theme.background, row.color)
            Row {
                id: buttons
                anchors.right: parent.right
                spacing: Theme.rem(0.25)
                RowButton {
                    objectName: row.objectName + "-next"
                    label: "Next"
                    onClicked: row.rows.play_next(row.index)
                }
                RowButton {
                    objectName: row.objectName + "-add"
                    label: "Queue"
                    onClicked: row.rows.add_to_queue(row.index)
                }
            }
        }
    }

    TrackTextCell {
        column: 10
        row_item: row
        value: row.time
        align_right: true
        color: row.current ? Theme.accent : Theme.text
    }
}
