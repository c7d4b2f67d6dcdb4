import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// One album of the table: its cover, then a cell per visible column where the header puts it. A
// click opens the album in place (on the open album, its page); the links and stars take their
// own clicks; a drag carries the album to the queue.
Rectangle {
    id: album_line
    required property Item line
    required property var model_row
    required property AlbumTableModel table_model
    required property TrackTableLayout cell_layout
    required property ArtLru art_cache
    required property real side_padding
    required property LibraryDrag drag_ghost
    signal menu_requested(Item item, real x, real y)
    /// A click on the line, by either button, before what it does: the table takes the keys there.
    signal chosen()

    readonly property bool expanded: model_row.expanded
    readonly property bool current: model_row.current
    readonly property bool hovered: hover.hovered

    function cell_x(column) { return side_padding + cell_layout.xs[column] }
    function cell_width(column) { return cell_layout.widths[column] }
    function shows(column) { return cell_layout.xs[column] >= 0 }

    objectName: "tbl-alb-" + model_row.album_position
    color: hovered ? Theme.list_hover : expanded ? Theme.card : current ? Theme.accent_tint : "transparent"

    HoverHandler { id: hover }

    LibraryDragArea {
        id: area
        objectName: album_line.objectName + "-area"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        ghost: album_line.drag_ghost
        album_id: album_line.model_row.album_id
        drag_label: "\u25c9 " + album_line.model_row.title
        onClicked: mouse => {
            album_line.chosen()
            if (mouse.button === Qt.RightButton) album_line.menu_requested(album_line, mouse.x, mouse.y)
            else album_line.table_model.click(album_line.line.index)
        }
    }

    Rectangle {
        visible: album_line.expanded
        width: 2
        height: parent.height
        color: Theme.accent
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.alpha(Theme.border, 0.45)
    }

    Rectangle {
        x: album_line.side_padding
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        color: Theme.card
        clip: true
        CoverImage {
            anchors.fill: parent
            visible: album_line.model_row.cover.length > 0 && album_line.art_cache !== null
            cache: album_line.art_cache
            source: album_line.model_row.cover
        }
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.color: album_line.expanded || album_line.current ? Theme.accent : Theme.border
        }
    }

    Kit.Label {
        visible: album_line.shows(0)
        x: album_line.cell_x(0)
        width: album_line.cell_width(0)
        anchors.verticalCenter: parent.verticalCenter
        text: album_line.model_row.catno
        mono: true
        size: 11.5
        elide: Text.ElideRight
        color: Theme.muted
    }

    ArtistCredits {
        objectName: album_line.objectName + "-art"
        visible: album_line.shows(1)
        x: album_line.cell_x(1)
        width: album_line.cell_width(1)
        height: implicitHeight
        anchors.verticalCenter: parent.verticalCenter
        names: album_line.model_row.artists
        size: 13
        // The family the column was measured in.
        family: Theme.display_family
        rest_color: Theme.text
        onActivated: index => album_line.table_model.open_artist(album_line.line.index, index)
    }

    Row {
        objectName: "tbl-title-" + album_line.model_row.album_position
        x: album_line.cell_x(2)
        width: album_line.cell_width(2)
        height: parent.height
        spacing: Theme.rem(0.375)
        IconImage {
            id: playing_mark
            visible: album_line.current
            anchors.verticalCenter: parent.verticalCenter
            icon: Icon.Waveform
            size: 12
            color: Theme.accent
        }
        Kit.Label {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width - (playing_mark.visible ? playing_mark.width + parent.spacing : 0))
            text: album_line.model_row.title
            size: 13.5
            elide: Text.ElideRight
            font.weight: album_line.expanded || album_line.current ? Font.Bold : Font.Medium
            color: album_line.current || album_line.hovered ? Theme.accent : Theme.text
        }
    }

    LinkText {
        objectName: album_line.objectName + "-label"
        visible: album_line.shows(3) && text.length > 0
        x: album_line.cell_x(3)
        width: Math.min(implicitWidth, album_line.cell_width(3))
        anchors.verticalCenter: parent.verticalCenter
        text: album_line.model_row.label
        mono: true
        size: 11.5
        elide: Text.ElideRight
        rest_color: Theme.muted
        onActivated: album_line.table_model.open_label(album_line.line.index)
    }

    LinkText {
        objectName: album_line.objectName + "-year"
        visible: album_line.shows(4) && text.length > 0
        x: album_line.cell_x(4)
        width: Math.min(implicitWidth, album_line.cell_width(4))
        anchors.verticalCenter: parent.verticalCenter
        text: album_line.model_row.date
        enabled: album_line.model_row.date_link
        mono: true
        size: 11.5
        elide: Text.ElideRight
        rest_color: Theme.muted
        onActivated: album_line.table_model.open_year(album_line.line.index)
    }

    LinkText {
        objectName: album_line.objectName + "-type"
        visible: album_line.shows(5) && text.length > 0
        x: album_line.cell_x(5)
        width: Math.min(implicitWidth, album_line.cell_width(5))
        anchors.verticalCenter: parent.verticalCenter
        text: album_line.model_row.release_type
        mono: true
        size: 11.5
        elide: Text.ElideRight
        rest_color: Theme.muted
        onActivated: album_line.table_model.open_type(album_line.line.index)
    }

    LinkText {
        objectName: album_line.objectName + "-genre"
        visible: album_line.shows(6) && text.length > 0
        x: album_line.cell_x(6)
        width: Math.min(implicitWidth, album_line.cell_width(6))
        anchors.verticalCenter: parent.verticalCenter
        text: album_line.model_row.genre
        mono: true
        size: 11.5
        elide: Text.ElideRight
        rest_color: Theme.muted
        onActivated: album_line.table_model.open_genre(album_line.line.index)
    }

    Kit.Label {
        visible: album_line.shows(7)
        x: album_line.cell_x(7)
        width: album_line.cell_width(7)
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        text: album_line.model_row.plays
        mono: true
        size: 11.5
        color: Theme.muted
    }

    Kit.Label {
        visible: album_line.shows(8)
        x: album_line.cell_x(8)
        width: album_line.cell_width(8)
        anchors.verticalCenter: parent.verticalCenter
        text: album_line.model_row.last_played
        mono: true
        size: 11.5
        elide: Text.ElideRight
        color: Theme.muted
    }

    RatingStars {
        objectName: "alb-rating-" + album_line.model_row.album_position
        visible: album_line.shows(9)
        x: album_line.cell_x(9)
        anchors.verticalCenter: parent.verticalCenter
        rating: album_line.model_row.rating
        onPicked: stars => album_line.table_model.rate(album_line.line.index, stars)
    }
}
