import QtQuick
import Vantor

// The one place where the current history entry becomes a page. A page that has its own view is
// plugged in by the route of its kind; a kind without one shows an empty page.
Item {
    id: host
    required property VantorView view
    readonly property Navigator navigator: view.navigator

    // Page kinds, as the navigator numbers them.
    readonly property int section_page: 0

    clip: true

    Loader {
        id: page
        objectName: "page"
        anchors.fill: parent
        sourceComponent: {
            const kind = host.navigator.page
            const section = host.navigator.section_kind
            // The shelves (2 to 5) and the playlists index (7) have pages of their own; every other
            // section is the release-type list, whose rows exist only for its own kind.
            if (kind === host.section_page && (section < 2 || section > 5) && section !== 7)
                return release_types
            return null
        }
    }

    Component {
        id: release_types
        ReleaseTypeList {
            view: host.view
        }
    }
}
