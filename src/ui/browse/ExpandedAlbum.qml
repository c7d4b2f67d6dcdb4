import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The album opened in place under its row of cards: its facts and actions over its tracks, with a
// notch that points up at the card.
Item {
    id: panel
    required property VantorView view
    required property string album_id
    required property bool notched
    required property real notch_x
    required property real content_width

    readonly property real side_padding: Theme.rem(1.25)
    objectName: "expanded-album"
    // Its controls are Tab stops of their own, though the grid shows it among its rows.
    readonly property bool keeps_tab_stops: true
    implicitHeight: Theme.rem(1) + box.height

    ReleaseModel {
        id: shown_release
        view: panel.view
        album_id: panel.album_id
    }

    FadeIn {
        panel: panel
        from_opacity: 0.25
    }

    // The notch takes its place from the row's own padding, so it sits under the card's centre.
    Canvas {
        id: notch
        objectName: "expanded-notch"
        visible: panel.notched
        x: panel.side_padding + panel.notch_x - 9
        y: Theme.rem(1) - 9 + 1
        width: 18
        height: 9
        onPaint: {
            const context = getContext("2d")
            context.reset()
            context.fillStyle = Theme.border
            context.beginPath()
            context.moveTo(0, height)
            context.lineTo(9, 0)
            context.lineTo(width, height)
            context.closePath()
            context.fill()
        }
        Connections {
            target: Theme
            function onBorderChanged() { notch.requestPaint() }
        }
    }

    Rectangle {
        id: box
        x: panel.side_padding
        y: Theme.rem(1)
        width: Math.min(panel.content_width, panel.width - 2 * panel.side_padding)
        height: header.height + tracks.height + 3
        color: Theme.card
        border.color: Theme.border
        clip: true

        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 2
            color: Theme.border
        }

        Item {
            id: header
            y: 2
            width: parent.width
            // The facts keep at least 240 px; with less beside the actions, the actions go below.
            readonly property bool stacked: width - 2 * panel.side_padding - actions.one_line_width - Theme.rem(1) < 240
            height: (stacked ? titles.height + Theme.rem(1) + actions.height : Math.max(titles.height, actions.height))
                    + 2 * Theme.rem(0.875)

            Column {
                id: titles
                x: panel.side_padding
                y: header.stacked ? Theme.rem(0.875) : (header.height - height) / 2
                width: header.stacked ? header.width - 2 * panel.side_padding
                                      : header.width - 2 * panel.side_padding - actions.one_line_width - Theme.rem(1)
                spacing: Theme.rem(0.125)

                Row {
                    width: parent.width
                    spacing: 4
                    LinkText {
                        id: title
                        objectName: "exp-title"
                        width: Math.min(implicitWidth, parent.width * 0.6)
                        text: shown_release.name
                        size: 13.5
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        onActivated: panel.view.navigator.open_album(panel.album_id)
                    }
                    DotSeparator {}
                    ArtistCredits {
                        objectName: "exp-artists"
                        width: parent.width - title.width - 20
                        height: title.height
                        names: shown_release.artist_names
                        size: 12.5
                        onActivated: index => shown_release.open_artist(index)
                    }
                }
                // Long facts are cut at the actions rather than run under them.
                Row {
                    width: parent.width
                    clip: true
                    spacing: 4
                    LinkText {
                        objectName: "exp-label"
                        visible: shown_release.label.length > 0
                        width: Math.min(implicitWidth, parent.width * 0.5)
                        text: shown_release.label
                        mono: true
                        size: 11.5
                        rest_color: Theme.muted
                        onActivated: shown_release.open_label()
                    }
                    DotSeparator { visible: shown_release.label.length > 0 && shown_release.catalog_number.length > 0 }
                    Kit.Label {
                        visible: shown_release.catalog_number.length > 0
                        text: shown_release.catalog_number
                        mono: true
                        size: 11.5
                        color: Theme.muted
                    }
                    DotSeparator {
                        visible: shown_release.date.length > 0 && (shown_release.label.length > 0 || shown_release.catalog_number.length > 0)
                    }
                    LinkText {
                        objectName: "exp-year"
                        visible: shown_release.date.length > 0
                        text: shown_release.date
                        mono: true
                        size: 11.5
                        rest_color: Theme.muted
                        onActivated: if (shown_release.has_year) shown_release.open_decade()
                    }
                    DotSeparator { visible: shown_release.duration.length > 0 }
                    Kit.Label {
                        visible: shown_release.duration.length > 0
                        text: shown_release.duration
                        mono: true
                        size: 11.5
                        color: Theme.muted
                    }
                }
            }

            Flow {
                id: actions
                // The width of the buttons side by side; stacked, they wrap at the panel's edge.
                readonly property real one_line_width: {
                    let sum = 0
                    let shown = 0
                    for (let i = 0; i < children.length; ++i) {
                        const child = children[i]
                        if (!child.visible) continue
                        sum += child.width
                        ++shown
                    }
                    return sum + Math.max(0, shown - 1) * spacing
                }
                x: header.stacked ? panel.side_padding : header.width - panel.side_padding - width
                y: header.stacked ? titles.y + titles.height + Theme.rem(1) : (header.height - height) / 2
                width: header.stacked ? header.width - 2 * panel.side_padding : one_line_width
                spacing: Theme.rem(0.375)

                PlayButton {
                    objectName: "exp-play"
                    visible: shown_release.state === 1
                    onClicked: shown_release.play_from(0, false)
                }
                TextButton {
                    objectName: "exp-shuffle"
                    visible: shown_release.state === 1
                    label: "Shuffle"
                    onClicked: shown_release.play_from(0, true)
                }
                TextButton {
                    objectName: "exp-next"
                    visible: shown_release.state === 1
                    label: "Play next"
                    onClicked: shown_release.play_next()
                }
                TextButton {
                    objectName: "exp-add"
                    visible: shown_release.state === 1
                    label: "Queue"
                    onClicked: shown_release.add_to_queue()
                }
                Rectangle {
                    objectName: "exp-star"
                    width: 30
                    height: 26
                    color: shown_release.starred ? Theme.text : star_area.containsMouse ? Theme.hover : "transparent"
                    IconImage {
                        anchors.centerIn: parent
                        icon: shown_release.starred ? Icon.StarFilled : Icon.Star
                        size: 13
                        color: shown_release.starred ? Theme.background : Theme.accent
                    }
                    ClickArea {
                        id: star_area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: shown_release.toggle_favourite()
                    }
                }
                TextButton {
                    objectName: "exp-open"
                    label: "Open page →"
                    onClicked: panel.view.navigator.open_album(panel.album_id)
                }
                Rectangle {
                    objectName: "exp-close"
                    width: 26
                    height: 26
                    color: close_area.containsMouse ? Theme.hover : "transparent"
                    IconImage {
                        anchors.centerIn: parent
                        icon: Icon.Close
                        size: 13.5
                        color: Theme.muted
                    }
                    ClickArea {
                        id: close_area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: panel.view.navigator.set_expanded_album("")
                    }
                }
            }

            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: Theme.border
            }
        }

        Rectangle {
            id: tracks
            anchors.top: header.bottom
            width: parent.width
            height: (shown_release.state === 1 ? track_list.height : status.height) + 2 * Theme.rem(0.75)
            color: Qt.rgba(Theme.card.r, Theme.card.g, Theme.card.b, Theme.card.a * 0.6)

            TrackTable {
                id: track_list
                visible: shown_release.state === 1
                x: panel.side_padding
                y: Theme.rem(0.75)
                width: parent.width - 2 * panel.side_padding
                height: implicitHeight
                view: panel.view
                rows: shown_release.track_rows
                sizes: shown_release.sizes
                show_header: false
                fit_rows: true
                sortable: false
            }
            Kit.Label {
                id: status
                objectName: "exp-status"
                visible: shown_release.state !== 1
                x: panel.side_padding
                y: Theme.rem(0.75)
                topPadding: Theme.rem(0.75)
                bottomPadding: Theme.rem(0.75)
                text: shown_release.status_text
                mono: true
                size: Theme.rem(0.75)
                color: Theme.muted
            }
        }
    }
}
