import QtQuick
import Vantor

// The one place where the current history entry becomes a page: each route of the navigator
// (`Navigator.route`) names the view that shows it. A page plugs in here with an entry of `routes`;
// a route without one shows an empty page. The search page is made once and kept, hidden while
// another page is shown, so that a search typed anywhere only changes its results in place.
Item {
    id: host
    required property VantorView view
    property ArtLru art_cache: null
    readonly property Navigator navigator: view.navigator

    readonly property var routes: ({
        "release-types": release_types,
        "album": album,
        "browse": browse,
        "settings": settings_page,
        "shelves": shelves,
        "tracks": tracks,
        "playlists": playlists_index,
        "playlist": playlist_page,
        "listening": listening,
    })

    clip: true

    /// Makes the search page while the window has nothing else to do, a little at a time, so that
    /// the life's first search finds it made.
    function prepare_search() { search_page.wanted = true }

    Loader {
        id: page
        objectName: "page"
        anchors.fill: parent
        visible: !search_page.shown
        // The page a search leaves is hidden at once but unmade only once the search has changed no
        // more for a moment, so that its unmaking holds back neither the search's frames nor the
        // covers that come a little after them.
        property Component left_for_search: null
        sourceComponent: host.routes[host.navigator.route]
                         ?? (host.navigator.route === "search" ? left_for_search : null)
        onSourceComponentChanged: left_for_search = sourceComponent

        // The software renderer takes a page out of the frame by adding its items' places to the
        // frame's region one by one, each a little dearer than the last. Over a ground of the
        // window's own colour that region is the whole page from the first, as it is when the page
        // that a search leaves goes. Only that renderer has it, which fills only what a frame changed.
        Rectangle {
            anchors.fill: parent
            visible: GraphicsInfo.api === GraphicsInfo.Software
            color: Theme.background
        }
    }
    Timer {
        id: unmake_left
        interval: 300
        running: search_page.shown && page.left_for_search !== null
        onTriggered: page.left_for_search = null
    }
    Connections {
        target: host.navigator
        enabled: unmake_left.running
        function onPage_changed() { unmake_left.restart() }
    }

    Loader {
        id: search_page
        objectName: "search-page-host"
        readonly property bool shown: host.navigator.route === "search"
        property bool wanted: false
        onShownChanged: if (shown) wanted = true
        anchors.fill: parent
        visible: shown
        active: wanted || shown
        // Made ahead in small steps, so that no input waits for it; made at once when it is wanted now.
        asynchronous: !shown
        sourceComponent: search
        // Made ahead, its texts are still empty: their fonts are made ready for the first results.
        // And the script heap is collected of what the start and the making left behind, so that
        // the first results do not set a collection off while the user waits for them.
        onLoaded: {
            if (shown) return
            search_fonts.prepare_texts_of(item)
            gc()
        }
    }

    PreparedFonts {
        id: search_fonts
    }

    Component {
        id: settings_page
        SettingsPage {
            view: host.view
        }
    }

    Component {
        id: browse
        BrowsePage {
            view: host.view
            art_cache: host.art_cache
        }
    }

    Component {
        id: album
        AlbumPage {
            view: host.view
            art_cache: host.art_cache
        }
    }

    Component {
        id: tracks
        TracksPage {
            view: host.view
        }
    }

    Component {
        id: shelves
        ShelvesPage {
            view: host.view
            art_cache: host.art_cache
        }
    }

    Component {
        id: search
        SearchPage {
            view: host.view
            art_cache: host.art_cache
        }
    }

    Component {
        id: release_types
        ReleaseTypeList {
            view: host.view
        }
    }

    Component {
        id: playlists_index
        PlaylistsPage {
            view: host.view
            art_cache: host.art_cache
        }
    }

    Component {
        id: playlist_page
        PlaylistPage {
            view: host.view
            art_cache: host.art_cache
        }
    }

    Component {
        id: listening
        ListeningPage {
            view: host.view
            art_cache: host.art_cache
        }
    }
}
