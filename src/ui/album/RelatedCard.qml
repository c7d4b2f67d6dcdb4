import QtQuick
import Vantor
// The kit's plain-text label, named as such: a release's texts come from the server.
import Vantor as Kit

// One release under an album: its cover, title, and artists with its date. A click that no
// artist link takes opens the release.
Item {
    id: card_item
    required property var card
    required property ArtLru art_cache
    signal opened()
    signal artist_opened(int index)

    width: 132
    height: art.height + Theme.rem(0.25) + texts.implicitHeight

    Rectangle {
        id: art
        width: 132
        height: 132
        color: Theme.card
        CoverImage {
            anchors.fill: parent
            visible: card_item.card.cover.length > 0 && card_item.art_cache !== null
            cache: card_item.art_cache
            source: card_item.card.cover
        }
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.color: art_area.containsMouse ? Theme.accent : Theme.border
        }
        ClickArea {
            id: art_area
            objectName: card_item.objectName + "-art"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: card_item.opened()
        }
    }

    Column {
        id: texts
        anchors { top: art.bottom; topMargin: Theme.rem(0.25) }
        width: parent.width
        spacing: Theme.rem(0.125)

        Kit.Label {
            width: parent.width
            topPadding: Theme.rem(0.25)
            text: card_item.card.name
            size: 12
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            ClickArea {
                anchors.fill: parent
                hoverEnabled: false
                onClicked: card_item.opened()
            }
        }
        Row {
            width: parent.width
            clip: true
            spacing: 0
            // The names' own width, which the credit cannot tell before it has one.
            Kit.Label {
                id: credits_width
                visible: false
                text: card_item.card.artists.join(", ")
                size: 11.5
            }
            ArtistCredits {
                id: credits
                objectName: card_item.objectName + "-artists"
                width: Math.min(credits_width.implicitWidth + 2, parent.width - date.width)
                height: implicitHeight
                names: card_item.card.artists
                size: 11.5
                onActivated: index => card_item.artist_opened(index)
            }
            Kit.Label {
                id: date
                visible: card_item.card.date.length > 0
                anchors.verticalCenter: credits.verticalCenter
                text: visible ? " \u00b7 " + card_item.card.date : ""
                mono: true
                size: 10.5
                color: Theme.muted
            }
        }
    }
}
