import QtQuick
import Vantor
// The kit's plain-text label, named as such: a release's texts come from the server.
import Vantor as Kit

// The page of one release: its cover and facts, the album actions, then its tracks by disc.
Flickable {
    id: page
    required property VantorView view
    required property ArtLru art_cache
    readonly property Navigator navigator: view.navigator
    readonly property real side_padding: Theme.rem(1.75)

    objectName: "album-page"
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: width
    contentHeight: body.height + 2 * Theme.rem(1.5)
    ScrollBar.vertical: ScrollBar {}

    // The control with the keys stays in view, and Page Up, Page Down, Home and End scroll the page.
    ScrollKeys {
        id: scroll_keys
        page: page
    }
    Keys.onPressed: event => scroll_keys.press(event)

    AlbumMenu {
        id: page_menu
        view: page.view
        page_menu: true
        tracks_loaded: shown_release.state === 1
    }

    ReleaseModel {
        id: shown_release
        view: page.view
        album_id: page.navigator.page === 2 ? page.navigator.page_id : ""
        with_related: true
    }

    FlickScrollKeeper {
        page: page
        navigator: page.navigator
    }

    Column {
        id: body
        x: page.side_padding
        y: Theme.rem(1.5)
        width: page.width - 2 * page.side_padding
        spacing: Theme.rem(1.25)

        Kit.Label {
            objectName: "album-missing"
            visible: shown_release.state === -1
            text: "Album not found"
            size: 13.5
        }

        // The cover and the facts stand on one line at the bottom; long facts grow the hero upwards.
        Item {
            visible: shown_release.state !== -1
            width: parent.width
            height: Math.max(cover_box.height, info.implicitHeight)

            Rectangle {
                id: cover_box
                anchors.bottom: parent.bottom
                objectName: "album-cover"
                readonly property real side: Math.min(248, Math.max(140, body.width * 0.3))
                width: side
                height: side
                color: Theme.card
                border.color: shown_release.now_playing ? Theme.accent : Theme.border
                CoverImage {
                    anchors.fill: parent
                    anchors.margins: 1
                    visible: shown_release.cover_path.length > 0 && page.art_cache !== null
                    cache: page.art_cache
                    source: shown_release.cover_path
                }
            }

            Column {
                id: info
                anchors { left: cover_box.right; leftMargin: Theme.rem(1.75); right: parent.right; bottom: parent.bottom }
                spacing: Theme.rem(0.375)

                SectionLabel {
                    objectName: "album-caption"
                    width: parent.width
                    elide: Text.ElideRight
                    text: shown_release.caption
                    color: Theme.second_accent
                }
                Kit.Label {
                    objectName: "album-title"
                    width: parent.width
                    text: shown_release.name
                    size: 32
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 36
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                ArtistCredits {
                    objectName: "alb-hero-art"
                    width: parent.width
                    height: implicitHeight
                    names: shown_release.artist_names
                    wrap: true
                    size: 18.5
                    rest_color: Theme.text
                    onActivated: index => shown_release.open_artist(index)
                }
                Item {
                    objectName: "album-credits"
                    visible: shown_release.collaborators.length > 0
                    width: parent.width
                    height: visible ? collaborators.implicitHeight : 0
                    Kit.Label {
                        id: credits_caption
                        rightPadding: Theme.rem(0.375)
                        text: "CREDITS ·"
                        mono: true
                        size: 11.5
                        color: Theme.muted
                    }
                    ArtistCredits {
                        id: collaborators
                        objectName: "alb-collab"
                        x: credits_caption.width
                        width: parent.width - x
                        height: implicitHeight
                        names: shown_release.collaborators
                        wrap: true
                        size: 11.5
                        onActivated: index => shown_release.open_collaborator(index)
                    }
                }
                // The labels, each a link, then the catalogue number.
                WrapRow {
                    objectName: "album-labels"
                    width: parent.width
                    gap: 0
                    Repeater {
                        model: shown_release.labels
                        Row {
                            required property string modelData
                            required property int index
                            DotSeparator { mono: true; size: 11.5; visible: parent.index > 0 }
                            LinkText {
                                objectName: "label-" + parent.index
                                width: Math.min(implicitWidth, info.width)
                                text: parent.modelData
                                mono: true
                                size: 11.5
                                rest_color: Theme.muted
                                onActivated: shown_release.open_label(parent.index)
                            }
                        }
                    }
                    DotSeparator { mono: true; size: 11.5; visible: shown_release.labels.length > 0 && shown_release.catalog_number.length > 0 }
                    Kit.Label {
                        objectName: "album-catno"
                        visible: shown_release.catalog_number.length > 0
                        text: shown_release.catalog_number
                        mono: true
                        size: 11.5
                        color: Theme.muted
                    }
                }
                // The date, the release type, the genres, the count, and the sound of the first track.
                WrapRow {
                    id: facts
                    objectName: "album-facts"
                    width: parent.width
                    gap: 0
                    readonly property bool has_date: shown_release.date.length > 0
                    readonly property bool has_type: shown_release.release_type.length > 0
                    LinkText {
                        objectName: "year"
                        visible: facts.has_date
                        text: shown_release.date
                        mono: true
                        size: 11.5
                        rest_color: Theme.muted
                        enabled: shown_release.has_year
                        onActivated: shown_release.open_decade()
                    }
                    DotSeparator { mono: true; size: 11.5; visible: facts.has_date && facts.has_type }
                    LinkText {
                        objectName: "type"
                        visible: facts.has_type
                        text: shown_release.release_type
                        mono: true
                        size: 11.5
                        rest_color: Theme.muted
                        onActivated: shown_release.open_release_type()
                    }
                    Repeater {
                        model: shown_release.genres
                        Row {
                            required property string modelData
                            required property int index
                            DotSeparator { mono: true; size: 11.5; visible: parent.index > 0 || facts.has_date || facts.has_type }
                            LinkText {
                                objectName: "genre-" + parent.index
                                text: parent.modelData
                                mono: true
                                size: 11.5
                                rest_color: Theme.muted
                                onActivated: shown_release.open_genre(parent.index)
                            }
                        }
                    }
                    DotSeparator {
                        mono: true
                        size: 11.5
                        visible: shown_release.count_text.length > 0
                                 && (facts.has_date || facts.has_type || shown_release.genres.length > 0)
                    }
                    Kit.Label {
                        id: count_label
                        objectName: "album-count"
                        visible: shown_release.count_text.length > 0
                        text: shown_release.count_text
                        mono: true
                        size: 11.5
                        color: Theme.muted
                    }
                    DotSeparator { mono: true; size: 11.5; visible: shown_release.quality.length > 0 }
                    Kit.Label {
                        objectName: "album-quality"
                        visible: shown_release.quality.length > 0
                        // On the line of the larger facts beside it.
                        height: count_label.implicitHeight
                        text: shown_release.quality
                        mono: true
                        size: 10
                        font.weight: Font.DemiBold
                        color: Theme.second_accent
                    }
                }
                WrapRow {
                    width: parent.width
                    topPadding: Theme.rem(0.875)
                    gap: Theme.rem(0.5)
                    PlayButton {
                        objectName: "album-play"
                        enabled: shown_release.state === 0 || shown_release.state === 1
                        opacity: enabled ? 1 : 0.5
                        onClicked: shown_release.play_from(0, false)
                    }
                    TextButton {
                        objectName: "album-shuffle"
                        label: "Shuffle"
                        row_height: 28
                        icon: Icon.Shuffle
                        icon_color: Theme.muted
                        icon_last: true
                        onClicked: shown_release.play_from(0, true)
                    }
                    TextButton {
                        objectName: "album-offline"
                        label: shown_release.keep_label
                        emphasised: shown_release.kept
                        row_height: 28
                        icon: shown_release.kept ? Icon.Check : Icon.Download
                        icon_color: shown_release.kept ? Theme.background : Theme.muted
                        icon_last: true
                        onClicked: shown_release.toggle_kept()
                    }
                    FavouriteToggle {
                        objectName: "album-star"
                        height: 28
                        starred: shown_release.starred
                        onToggled: shown_release.toggle_favourite()
                    }
                    Row {
                        objectName: "album-rating"
                        height: 28
                        spacing: 1
                        Repeater {
                            model: 5
                            IconImage {
                                required property int index
                                objectName: "star-" + (index + 1)
                                anchors.verticalCenter: parent.verticalCenter
                                icon: index < shown_release.rating ? Icon.StarFilled : Icon.Star
                                size: 14
                                color: Theme.accent
                                opacity: index < shown_release.rating ? 1 : 0.35
                                ClickArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: shown_release.rate(parent.index + 1)
                                }
                            }
                        }
                    }
                    TextButton {
                        id: more
                        objectName: "album-more"
                        label: "⋯"
                        row_height: 28
                        onClicked: page_menu.open_for(shown_release.album_id, more, 0, more.height)
                    }
                }
            }
        }

        TrackTable {
            objectName: "album-tracks"
            visible: shown_release.state === 1
            width: parent.width
            height: implicitHeight
            view: page.view
            rows: shown_release.track_rows
            sizes: shown_release.sizes
            show_header: false
            fit_rows: true
            sortable: false
        }

        Column {
            visible: shown_release.state === 0 || shown_release.state === 2 || shown_release.state === 3
            spacing: Theme.rem(0.5)
            Kit.Label {
                objectName: "album-status"
                text: shown_release.status_text
                mono: true
                size: 12
                color: Theme.muted
            }
            TextButton {
                objectName: "album-retry"
                visible: shown_release.state === 3
                label: "Try again"
                onClicked: shown_release.retry()
            }
        }
        // Up to three rows of other releases: more by the artist, on the label, with the same people.
        Column {
            id: related
            objectName: "album-related"
            visible: shown_release.state !== -1
            width: parent.width
            topPadding: Theme.rem(0.75)
            spacing: Theme.rem(1.5)

            Repeater {
                model: shown_release.related
                Column {
                    id: related_section
                    required property var modelData
                    required property int index
                    width: parent.width
                    spacing: Theme.rem(0.75)
                    // Every frame draws the whole page, also what its clip hides: a row of cards
                    // scrolled out of the page is left out of the drawing, and keeps its place.
                    readonly property real page_top: body.y + related.y + y - page.contentY
                    opacity: page_top < page.height && page_top + height > 0 ? 1 : 0

                    Item {
                        width: parent.width
                        height: caption.implicitHeight + Theme.rem(0.375) + 1
                        Kit.Label {
                            id: caption
                            objectName: "album-related-title-" + related_section.index
                            text: related_section.modelData.title
                            mono: true
                            size: 10
                            font.weight: Font.DemiBold
                            font.letterSpacing: 0.6
                            color: Theme.muted
                        }
                        Rectangle {
                            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                            height: 1
                            color: Theme.border
                        }
                    }

                    WrapRow {
                        width: parent.width
                        gap: Theme.rem(1)
                        Repeater {
                            model: related_section.modelData.cards
                            RelatedCard {
                                required property var modelData
                                required property int index
                                objectName: "alb-rel-" + (16 * related_section.index + index)
                                card: modelData
                                art_cache: page.art_cache
                                onOpened: page.navigator.open_album(modelData.id)
                                onArtist_opened: link => shown_release.open_album_artist(modelData.id, link)
                            }
                        }
                    }
                }
            }
        }
    }
}
