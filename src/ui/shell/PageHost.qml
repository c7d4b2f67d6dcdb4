import QtQuick
import Vantor

// The one place where the current history entry becomes a page: each route of the navigator
// (`Navigator.route`) names the view that shows it. A page plugs in here with an entry of `routes`;
// a route without one shows an empty page. The search page alone is kept, below.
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

    readonly property bool searching: navigator.route === "search"

    Loader {
        id: page
        objectName: "page"
        anchors.fill: parent
        sourceComponent: host.searching ? null : host.routes[host.navigator.route] ?? null
    }

    // The search page is made once and kept, hidden while another page shows: the first letter
    // typed then only fills it. It is made bit by bit once the window has drawn its first frame,
    // and at once when the search comes first.
    Loader {
        id: search_page
        objectName: "search-host"
        anchors.fill: parent
        visible: host.searching
        active: host.searching || host.window_drawn
        asynchronous: !host.searching
        sourceComponent: search
    }

    // Once the first frame's items went to the renderer: the window animates on this thread.
    property bool window_drawn: false
    Connections {
        target: host.Window.window
        enabled: !host.window_drawn
        function onAfterAnimating() { Qt.callLater(() => host.window_drawn = true) }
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
