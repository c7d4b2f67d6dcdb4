import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The page of what plays: a large cover with the track, its release and the waveform scrubber,
// then the side tabs (the release's tracks, what comes next, the lyrics, the details).
Flickable {
    id: page
    required property VantorView view
    required property ArtLru art_cache
    readonly property Navigator navigator: view.navigator
    readonly property ListeningModel model: listening
    readonly property real inner_width: width - 64
    // The text column goes under the cover when it can't keep 340 px beside it.
    readonly property bool side_by_side: inner_width >= 672

    objectName: "listening-scroll"
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: width
    contentHeight: listening.has_item ? body.height : height
    ScrollBar.vertical: ScrollBar {}

    // The control with the keys stays in view, and Page Up, Page Down, Home and End scroll the page.
    ScrollKeys {
        id: scroll_keys
        page: page
    }
    Keys.onPressed: event => scroll_keys.press(event)

    ListeningModel {
        id: listening
        view: page.view
    }

    FlickScrollKeeper {
        page: page
        navigator: page.navigator
    }

    // Nothing plays.
    Column {
        objectName: "ls-empty"
        visible: !listening.has_item
        width: page.width
        y: (page.height - height) / 2
        spacing: 12

        IconImage {
            anchors.horizontalCenter: parent.horizontalCenter
            icon: Icon.Disc
            size: 32
            color: Theme.alpha(Theme.muted, 0.45)
        }
        Kit.Label {
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: Theme.display_family
            size: 24
            font.weight: Font.Bold
            text: "Nothing playing"
        }
        Kit.Label {
            anchors.horizontalCenter: parent.horizontalCenter
            font.family: Theme.display_family
            size: 13
            color: Theme.muted
            text: "Play an album or track to view it here."
        }
        Item {
            width: 1
            height: 4
        }
        TextButton {
            objectName: "ls-empty-dig"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "Play random album"
            emphasised: true
            onClicked: listening.play_random_album()
        }
    }

    Column {
        id: body
        objectName: "listening-page"
        visible: listening.has_item
        width: page.width

        // The hero: the cover, and beside it (or under it) the track.
        Item {
            id: hero
            width: page.width
            height: hero_content.height + 32 + 28

            Item {
                id: hero_content
                x: 32
                y: 32
                width: page.inner_width
                height: page.side_by_side ? Math.max(300, text_column.height) : 300 + 32 + text_column.height

                Rectangle {
                    objectName: "ls-cover"
                    width: 300
                    height: 300
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.border
                    CoverImage {
                        anchors.fill: parent
                        anchors.margins: 1
                        visible: listening.cover_path.length > 0
                        cache: page.art_cache
                        source: listening.cover_path
                    }
                }

                Column {
                    id: text_column
                    x: page.side_by_side ? 332 : 0
                    y: page.side_by_side ? Math.max(0, 300 - height) : 332
                    width: page.side_by_side ? page.inner_width - 332 : page.inner_width
                    topPadding: 4
                    spacing: 12

                    Item {
                        width: text_column.width
                        height: Math.max(caption.implicitHeight, position.implicitHeight)
                        SectionLabel {
                            id: caption
                            objectName: "ls-caption"
                            width: parent.width - position.implicitWidth - 8
                            color: Theme.second_accent
                            text: listening.caption
                        }
                        Kit.Label {
                            id: position
                            objectName: "ls-position"
                            anchors.right: parent.right
                            mono: true
                            size: 10.5
                            color: Theme.muted
                            text: listening.position_text
                        }
                    }
                    Kit.Label {
                        objectName: "ls-title"
                        width: text_column.width
                        font.family: Theme.display_family
                        size: 38
                        lineHeightMode: Text.FixedHeight
                        lineHeight: 42
                        font.weight: Font.Bold
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        text: listening.title
                    }
                    ArtistCredits {
                        objectName: "ls-hero-art"
                        width: text_column.width
                        height: implicitHeight
                        wrap: true
                        names: listening.artist_names
                        size: 20
                        rest_color: Theme.text
                        onActivated: index => listening.open_artist(index)
                    }

                    // The release: album, label, genres, length and tempo. Each part carries the
                    // dot that follows it, so that a wrapped line begins with a part.
                    WrapRow {
                        id: links
                        width: text_column.width
                        gap: 0
                        readonly property bool has_label: listening.label.length > 0
                        readonly property bool has_length: listening.length_text.length > 0
                        readonly property bool has_bpm: listening.bpm_text.length > 0
                        readonly property bool after_genres: has_length || has_bpm

                        Row {
                            LinkText {
                                objectName: "ls-album"
                                visible: listening.has_album
                                width: Math.min(implicitWidth, links.width - 16)
                                mono: true
                                size: 12
                                rest_color: Theme.muted
                                text: listening.album_name
                                onActivated: listening.open_album()
                            }
                            Kit.Label {
                                visible: !listening.has_album
                                width: Math.min(implicitWidth, links.width - 16)
                                mono: true
                                size: 12
                                color: Theme.muted
                                text: listening.album_name
                            }
                            DotSeparator {
                                visible: links.has_label || listening.genres.length > 0 || links.after_genres
                                mono: true
                                size: 12
                            }
                        }
                        Row {
                            visible: links.has_label
                            LinkText {
                                objectName: "ls-label"
                                width: Math.min(implicitWidth, links.width - 16)
                                mono: true
                                size: 12
                                rest_color: Theme.muted
                                text: listening.label
                                onActivated: listening.open_label()
                            }
                            DotSeparator {
                                visible: listening.genres.length > 0 || links.after_genres
                                mono: true
                                size: 12
                            }
                        }
                        Repeater {
                            model: listening.genres
                            Row {
                                id: genre
                                required property int index
                                required property string modelData
                                LinkText {
                                    objectName: "ls-genre-" + genre.index
                                    mono: true
                                    size: 12
                                    rest_color: Theme.muted
                                    text: genre.modelData
                                    onActivated: listening.open_genre(genre.index)
                                }
                                DotSeparator {
                                    visible: genre.index < listening.genres.length - 1 || links.after_genres
                                    mono: true
                                    size: 12
                                }
                            }
                        }
                        Row {
                            visible: links.has_length
                            Kit.Label {
                                mono: true
                                size: 12
                                color: Theme.muted
                                text: listening.length_text
                            }
                            DotSeparator {
                                visible: links.has_bpm
                                mono: true
                                size: 12
                            }
                        }
                        Kit.Label {
                            objectName: "ls-bpm"
                            visible: links.has_bpm
                            mono: true
                            size: 12
                            color: Theme.accent
                            text: listening.bpm_text
                        }
                    }

                    ListeningScrubber {
                        width: text_column.width
                        model: listening
                    }

                    WrapRow {
                        width: text_column.width
                        topPadding: 8
                        gap: 8
                        TextButton {
                            objectName: "ls-aud-ret"
                            visible: listening.previewing
                            row_height: 30
                            label: "Back"
                            onClicked: listening.end_preview(false)
                        }
                        TextButton {
                            objectName: "ls-aud-keep"
                            visible: listening.previewing
                            row_height: 30
                            emphasised: true
                            label: "Keep playing"
                            onClicked: listening.end_preview(true)
                        }
                        TextButton {
                            objectName: "ls-star"
                            label: listening.favourite ? "Favourited" : "Favourite"
                            row_height: 30
                            emphasised: listening.favourite
                            icon: listening.favourite ? Icon.StarFilled : Icon.Star
                            icon_color: listening.favourite ? Theme.background : Theme.accent
                            onClicked: listening.toggle_favourite()
                        }
                        TextButton {
                            objectName: "ls-mix"
                            label: "Play similar"
                            row_height: 30
                            icon: Icon.Broadcast
                            icon_color: Theme.muted
                            onClicked: listening.play_similar()
                        }
                    }
                }
            }

            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: Theme.border
            }
        }

        // The side tabs and the body of the one chosen.
        Column {
            x: 32
            width: page.inner_width
            topPadding: 24
            bottomPadding: 24
            spacing: 20

            Item {
                width: parent.width
                height: tabs.height + 12
                Row {
                    id: tabs
                    spacing: 4
                    Repeater {
                        model: [
                            {name: "side", label: "Album · " + listening.album_count},
                            {name: "upnext", label: "Up Next · " + listening.upcoming_count},
                            {name: "lyrics", label: "Lyrics"},
                            {name: "colophon", label: "Details"},
                        ]
                        OptionButton {
                            required property int index
                            required property var modelData
                            objectName: "gf-tab-" + modelData.name
                            label: modelData.label
                            selected: listening.tab === index
                            onClicked: listening.set_tab(index)
                        }
                    }
                }
                TextButton {
                    objectName: "ls-open-album"
                    visible: listening.has_album
                    anchors.right: parent.right
                    anchors.verticalCenter: tabs.verticalCenter
                    label: "Open album →"
                    onClicked: listening.open_album()
                }
                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 1
                    color: Theme.border
                }
            }

            Kit.Label {
                objectName: "ls-release-message"
                visible: listening.tab === 0 && listening.release_message.length > 0
                topPadding: 16
                bottomPadding: 16
                mono: true
                size: 12
                color: Theme.muted
                text: listening.release_message
            }
            Loader {
                active: listening.tab === 0 && listening.release_album_id.length > 0
                visible: active
                width: parent.width
                sourceComponent: Item {
                    width: parent ? parent.width : 0
                    height: release_tracks.height

                    ReleaseModel {
                        id: release
                        view: page.view
                        whole_library: listening.release_outside_choice
                        album_id: listening.release_album_id
                    }
                    TrackTable {
                        id: release_tracks
                        objectName: "ls-release-tracks"
                        width: parent.width
                        height: implicitHeight
                        view: page.view
                        rows: release.track_rows
                        sizes: release.sizes
                        show_header: false
                        fit_rows: true
                        sortable: false
                    }
                }
            }
            Loader {
                active: listening.tab === 1
                visible: active
                width: parent.width
                sourceComponent: UpNextList {
                    width: parent ? parent.width : 0
                    model: listening
                    art_cache: page.art_cache
                }
            }
            Loader {
                active: listening.tab === 2
                visible: active
                width: parent.width
                sourceComponent: LyricsBody {
                    width: parent ? parent.width : 0
                    model: listening
                }
            }
            Loader {
                active: listening.tab === 3
                visible: active
                width: parent.width
                sourceComponent: DetailsBody {
                    width: parent ? parent.width : 0
                    model: listening
                    art_cache: page.art_cache
                }
            }
        }
    }
}
