import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The left of the bar: the playing track's cover, title, credits, label and catalogue number, or
// "Nothing playing". A right press on the card opens its menu; on the title or the label it
// copies that text instead. The menu key or Shift+F10 opens the same menu from any of its controls.
Item {
    id: card
    required property NowPlayingModel model
    property ArtLru art_cache: null
    property bool wide: true
    property bool on_listening_page: false
    signal navigate(var target)
    signal toggle_listening
    signal edit_metadata(string track_id)

    implicitHeight: 52

    // Nothing playing: a disc placeholder and a line, nothing to click.
    Row {
        visible: !card.model.has_item
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.rem(0.625)

        Rectangle {
            width: 52
            height: 52
            color: Theme.alpha(Theme.background, 0.5)
            border.width: 1
            border.color: Theme.border
            IconImage {
                anchors.centerIn: parent
                icon: Icon.Disc
                size: 20
                color: Theme.alpha(Theme.muted, 0.45)
            }
        }
        Kit.Label {
            objectName: "np-nothing"
            anchors.verticalCenter: parent.verticalCenter
            text: "Nothing playing"
            size: Theme.rem(0.75)
            font.weight: Font.Medium
            color: Theme.muted
        }
    }

    Item {
        id: playing
        objectName: "np-left-card"
        readonly property bool menu_open: menu.item !== null && menu.item.visible
        visible: card.model.has_item
        anchors.fill: parent

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onPressed: menu.menu().popup()
        }

        // The menu key or Shift+F10 on any of the card's controls opens its menu above the card's
        // start, the room the window has; the keys go back to that control when it closes.
        Keys.onPressed: event => {
            if (!KeyboardUse.opens_menu(event.key, event.modifiers)) return
            event.accepted = true
            const opened = menu.menu()
            opened.popup(playing, Theme.rem(1), -opened.implicitHeight)
        }

        Rectangle {
            id: art
            objectName: "np-art"
            anchors.verticalCenter: parent.verticalCenter
            width: 52
            height: 52
            clip: true
            color: Theme.background

            CoverMark {
                visible: card.model.has_item && !(np_cover.visible && np_cover.ready)
            }
            CoverImage {
                id: np_cover
                objectName: "np-cover"
                visible: card.art_cache !== null && card.model.cover_path.length > 0
                anchors.fill: parent
                anchors.margins: 1
                cache: card.art_cache
                source: card.model.cover_path
            }

            // The border sits over the cover, in the accent while the listening page or an audition shows.
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.width: 1
                border.color: card.on_listening_page || card.model.previewing ? Theme.accent : Theme.border
            }

            Rectangle {
                anchors.fill: parent
                visible: art_area.containsMouse
                color: Theme.alpha(Theme.background, 0.68)
                IconImage {
                    anchors.centerIn: parent
                    icon: Icon.Turntable
                    size: 18
                    color: Theme.text
                }
            }

            ClickArea {
                id: art_area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: card.toggle_listening()
            }
        }

        Column {
            anchors { left: art.right; leftMargin: Theme.rem(0.75); right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: Theme.rem(0.125)

            Row {
                width: parent.width
                spacing: Theme.rem(0.25)

                Kit.Label {
                    id: title
                    objectName: "np-title"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - star.width - parent.spacing)
                    text: card.model.title
                    size: 13.5
                    font.weight: Font.DemiBold
                    color: title_area.containsMouse && card.model.has_album ? Theme.accent : Theme.text
                    font.underline: title_area.containsMouse && card.model.has_album

                    ClickArea {
                        id: title_area
                        anchors.fill: parent
                        hoverEnabled: true
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        cursorShape: card.model.has_album ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onPressed: mouse => { if (mouse.button === Qt.RightButton) card.model.copy_text(title.text) }
                        onClicked: mouse => {
                            if ((!mouse || mouse.button === Qt.LeftButton) && card.model.has_album)
                                card.navigate(card.model.album_target())
                        }
                    }
                }

                TransportButton {
                    id: star
                    objectName: "np-star"
                    anchors.verticalCenter: parent.verticalCenter
                    size: 22
                    icon: card.model.starred ? Icon.StarFilled : Icon.Star
                    icon_size: 14
                    icon_color: card.model.starred ? Theme.accent : Theme.muted
                    onClicked: card.model.toggle_favourite()
                }
            }

            // The audition strip while a preview plays, else the credits, the label and the number.
            Row {
                visible: card.model.previewing
                height: 18
                spacing: Theme.rem(0.25)

                Kit.Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "PREVIEW"
                    mono: true
                    size: 10
                    font.weight: Font.DemiBold
                    color: Theme.accent
                }
                Kit.Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u00b7"
                    size: 11.5
                    color: Theme.muted
                }
                Rectangle {
                    objectName: "np-aud-restore"
                    anchors.verticalCenter: parent.verticalCenter
                    width: back.implicitWidth + 2 * Theme.rem(0.375)
                    height: back.implicitHeight + 2 * Theme.rem(0.125)
                    color: Theme.background
                    border.width: 1
                    border.color: back_area.containsMouse ? Theme.accent : Theme.border
                    Kit.Label {
                        id: back
                        anchors.centerIn: parent
                        text: "Back"
                        mono: true
                        size: 10
                    }
                    ClickArea {
                        id: back_area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: card.model.end_preview(false)
                    }
                }
                Rectangle {
                    objectName: "np-aud-keep"
                    anchors.verticalCenter: parent.verticalCenter
                    width: keep.implicitWidth + 2 * Theme.rem(0.375)
                    height: keep.implicitHeight + 2 * Theme.rem(0.125)
                    color: Theme.accent
                    opacity: keep_area.containsMouse ? 0.88 : 1
                    Kit.Label {
                        id: keep
                        anchors.centerIn: parent
                        text: "Keep"
                        mono: true
                        size: 10
                        font.weight: Font.DemiBold
                        color: Theme.on_accent
                    }
                    ClickArea {
                        id: keep_area
                        anchors.fill: parent
                        on_accent: true
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: card.model.end_preview(true)
                    }
                }
            }

            Row {
                id: meta
                visible: !card.model.previewing
                width: parent.width
                height: 18
                spacing: Theme.rem(0.25)
                readonly property bool show_label: card.wide && card.model.label.length > 0
                readonly property bool show_number: card.wide && card.model.catalog_number.length > 0

                // What the credit would take on one line, so that it keeps no more and gives up what it must.
                Kit.Label {
                    id: natural
                    visible: false
                    text: card.model.artist_names.join(", ")
                    size: 11.5
                }
                ArtistCredits {
                    id: credits
                    objectName: "np-artist"
                    anchors.verticalCenter: parent.verticalCenter
                    height: 16
                    width: Math.min(natural.implicitWidth + 3.5 * Math.max(0, card.model.artist_names.length - 1) + 1, meta.width - (meta.show_label ? label_dot.width + label.width + 2 * meta.spacing : 0)
                                    - (meta.show_number ? number_dot.width + number.width + 2 * meta.spacing : 0))
                    names: card.model.artist_names
                    size: 11.5
                    onActivated: index => card.navigate(card.model.artist_target(index))
                }
                Kit.Label {
                    id: label_dot
                    visible: meta.show_label
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u00b7"
                    size: 11.5
                    color: Theme.muted
                }
                Kit.Label {
                    id: label
                    objectName: "np-label"
                    visible: meta.show_label
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, meta.width * 0.4)
                    text: card.model.label
                    mono: true
                    size: 11.5
                    color: label_area.containsMouse ? Theme.accent : Theme.muted
                    font.underline: label_area.containsMouse

                    ClickArea {
                        id: label_area
                        anchors.fill: parent
                        hoverEnabled: true
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        cursorShape: Qt.PointingHandCursor
                        onPressed: mouse => { if (mouse.button === Qt.RightButton) card.model.copy_text(label.text) }
                        onClicked: mouse => {
                            if (!mouse || mouse.button === Qt.LeftButton) card.navigate(card.model.label_target())
                        }
                    }
                }
                Kit.Label {
                    id: number_dot
                    visible: meta.show_number
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u00b7"
                    size: 11.5
                    color: Theme.muted
                }
                Kit.Label {
                    id: number
                    objectName: "np-catno"
                    visible: meta.show_number
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.model.catalog_number
                    mono: true
                    size: 11.5
                    color: Theme.muted
                }
            }
        }

        LazyMenu {
            id: menu
            sourceComponent: PopupMenu {
                id: context_menu
                objectName: "context-menu-np-left-card"

                PopupMenuItem {
                    objectName: "np-menu-similar"
                    label: "Play similar"
                    onTriggered: card.model.play_similar()
                }
                MenuSeparator {}
                PopupMenuItem {
                    label: "Edit metadata\u2026"
                    onTriggered: card.edit_metadata(card.model.track_id)
                }
                PopupMenuItem {
                    objectName: "np-menu-favourite"
                    label: card.model.favourite_menu_text
                    onTriggered: card.model.toggle_favourite()
                }
                PopupMenuItem {
                    objectName: "np-menu-album"
                    label: "Open album"
                    enabled: card.model.has_album
                    height: enabled ? implicitHeight : 0
                    visible: enabled
                    onTriggered: card.navigate(card.model.album_target())
                }
                MenuSeparator { id: last_separator }
                PopupMenuItem {
                    objectName: "np-menu-copy"
                    label: "Copy track info"
                    onTriggered: card.model.copy_track_info()
                }

                // One "Go to" row per credited artist, in the credit's order, before the last separator.
                Instantiator {
                    model: card.model.artist_names
                    delegate: PopupMenuItem {
                        required property int index
                        required property string modelData
                        objectName: "np-menu-artist-" + index
                        label: "Go to " + modelData
                        onTriggered: card.navigate(card.model.artist_target(index))
                    }
                    onObjectAdded: (index, item) => context_menu.insertItem(5 + index, item)
                    onObjectRemoved: (index, item) => context_menu.removeItem(item)
                }
            }
        }
    }
}
