import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The Details tab: the release's facts in cells, then the releases related to it.
Column {
    id: details
    required property ListeningModel model
    required property ArtLru art_cache

    spacing: 28

    WrapRow {
        width: details.width
        gap: 10

        FactCell {
            label: "ALBUM"
            LinkText {
                objectName: "ls-col-rel"
                visible: details.model.has_album
                width: Math.min(implicitWidth, parent.width)
                mono: true
                size: 12
                font.weight: Font.Medium
                text: details.model.album_name
                onActivated: details.model.open_album()
            }
            FactText {
                visible: !details.model.has_album
                text: details.model.album_name
            }
        }
        FactCell {
            label: "ARTIST"
            ArtistCredits {
                objectName: "ls-col-art"
                width: parent.width
                height: implicitHeight
                names: details.model.artist_names
                size: 12
                rest_color: Theme.text
                onActivated: index => details.model.open_artist(index)
            }
        }
        FactCell {
            label: "LABEL"
            LinkText {
                objectName: "ls-col-lbl"
                visible: details.model.label.length > 0
                width: Math.min(implicitWidth, parent.width)
                mono: true
                size: 12
                font.weight: Font.Medium
                text: details.model.label
                onActivated: details.model.open_label()
            }
            FactText {
                visible: details.model.label.length === 0
                text: "—"
            }
        }
        FactCell {
            label: "CATALOG NO"
            FactText {
                text: details.model.catalog_number.length > 0 ? details.model.catalog_number : "—"
            }
        }
        FactCell {
            label: "DATE"
            FactText {
                text: details.model.date_text.length > 0 ? details.model.date_text : "—"
            }
        }
        FactCell {
            label: "FORMAT"
            FactText {
                objectName: "ls-col-format"
                text: details.model.format_text
            }
        }
    }

    Column {
        width: details.width
        spacing: 24

        Repeater {
            model: details.model.related
            delegate: Column {
                id: section
                required property int index
                required property var modelData
                width: details.width
                spacing: 12

                Item {
                    width: section.width
                    height: heading.implicitHeight + 6
                    SectionLabel {
                        id: heading
                        text: section.modelData.title
                    }
                    Rectangle {
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                        height: 1
                        color: Theme.border
                    }
                }

                WrapRow {
                    width: section.width
                    gap: 16
                    Repeater {
                        model: section.modelData.cards
                        delegate: Column {
                            id: card
                            required property int index
                            required property var modelData
                            objectName: "ls-rel-" + (section.index * 16 + index)
                            width: 132
                            spacing: 4

                            Rectangle {
                                width: 132
                                height: 132
                                color: Theme.surface
                                border.width: 1
                                border.color: card_area.containsMouse ? Theme.accent : Theme.border
                                CoverImage {
                                    anchors.fill: parent
                                    anchors.margins: 1
                                    visible: card.modelData.cover_path.length > 0
                                    cache: details.art_cache
                                    source: card.modelData.cover_path
                                }
                                MouseArea {
                                    id: card_area
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: details.model.open_release(card.modelData.album_id)
                                }
                            }
                            Kit.Label {
                                width: card.width
                                topPadding: 4
                                size: 12
                                font.weight: Font.DemiBold
                                text: card.modelData.name
                            }
                            Row {
                                width: card.width
                                clip: true
                                ArtistCredits {
                                    objectName: "ls-rel-art-" + section.index + "-" + card.index
                                    width: Math.min(natural_width + 1, card.width - date.implicitWidth)
                                    height: implicitHeight
                                    names: card.modelData.artists
                                    size: 10.5
                                    onActivated: artist => details.model.open_release_artist(card.modelData.album_id, artist)
                                }
                                Kit.Label {
                                    id: date
                                    visible: card.modelData.date.length > 0
                                    mono: true
                                    size: 10.5
                                    color: Theme.muted
                                    text: " · " + card.modelData.date
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
