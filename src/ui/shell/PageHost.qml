import QtQuick
import Vantor

// The one place where the current history entry becomes a page: each route of the navigator
// (`Navigator.route`) names the view that shows it. A page plugs in here with an entry of `routes`;
// a route without one shows an empty page.
Item {
    id: host
    required property VantorView view
    readonly property Navigator navigator: view.navigator

    readonly property var routes: ({
        "release-types": release_types,
        "search": search,
        "settings": settings_page,
        "shelves": shelves,
        "tracks": tracks,
    })

    clip: true

    Loader {
        id: page
        objectName: "page"
        anchors.fill: parent
        sourceComponent: host.routes[host.navigator.route] ?? null
    }

    Component {
        id: settings_page
        SettingsPage {
            view: host.view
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
        }
    }

    Component {
        id: search
        SearchPage {
            view: host.view
        }
    }

    Component {
        id: release_types
        ReleaseTypeList {
            view: host.view
        }
    }
}
