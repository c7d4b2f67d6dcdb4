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

    // Each route's view, and whether it draws covers. The pages a start may open on are named by
    // type, so that their views compile with the window's while the caches are read; the others by
    // file, so that a view and the types only it uses are loaded the first time its page is shown,
    // not at every start for pages that a life may never open.
    readonly property var routes: ({
        "release-types": ["ReleaseTypeList.qml", false],
        "album": ["../album/AlbumPage.qml", true],
        "browse": [browse, true],
        "settings": ["../settings/SettingsPage.qml", false],
        "shelves": [shelves, true],
        "tracks": [tracks, false],
        "playlists": ["../playlists/PlaylistsPage.qml", true],
        "playlist": ["../playlists/PlaylistPage.qml", true],
        "listening": ["../listening/ListeningPage.qml", true],
    })

    clip: true

    // On arrival a page gives the keys to its main list, and takes them back whenever they have
    // dropped to nowhere (their control went with a page or a dialog), so that the arrows move the
    // list at once and Tab goes on from there. A field being typed in, or an open overlay, keeps them.
    property string arrived_at: ""
    readonly property Item keys_at: Window.activeFocusItem
    onKeys_atChanged: settle_keys.restart()
    Connections {
        target: host.navigator
        function onPage_changed() {
            host.show_route()
            settle_keys.restart()
        }
    }
    Component.onCompleted: show_route()

    /// Makes the view of the current route, unless it is the one shown, which follows the page
    /// itself. The page a search leaves is hidden at once but unmade only once the search has
    /// changed no more for a moment, so that its unmaking holds back neither the search's frames
    /// nor the covers that come a little after them.
    property string shown_route: ""
    function show_route() {
        const name = host.navigator.route
        const route = host.routes[name]
        if (route === undefined) {
            if (name !== "search") host.unmake_page()
            return
        }
        if (name === host.shown_route) return
        host.shown_route = name
        if (route[0] instanceof Component) {
            page.sourceComponent = route[0]
            return
        }
        page.setSource(Qt.resolvedUrl(route[0]),
                       route[1] ? {"view": host.view, "art_cache": host.art_cache} : {"view": host.view})
    }
    function unmake_page() {
        host.shown_route = ""
        page.source = ""
        page.sourceComponent = null
    }
    Timer {
        id: settle_keys
        interval: 0
        onTriggered: {
            const page_key = [host.navigator.route, host.navigator.page_id, host.navigator.section_kind,
                              host.navigator.sidebar_entry, host.navigator.browse_view_mode].join("/")
            const arrived = page_key !== host.arrived_at
            host.arrived_at = page_key
            const focused = host.keys_at
            // A pointer user's page keeps its place: a list given the keys would bring its row into view.
            if (!KeyboardUse.active || host.held_elsewhere(focused) || (!arrived && !host.lost(focused))) return
            // A page without a list takes them itself, for its scrolling keys.
            const list = host.main_list() ?? (!search_page.shown && page.item instanceof Flickable ? page.item : null)
            if (list) list.forceActiveFocus(Qt.OtherFocusReason)
        }
    }
    function held_elsewhere(item) {
        if (item instanceof TextInput || item instanceof TextEdit) return true
        for (let above = item; above; above = above.parent) {
            if (above.keeps_tab === true || String(above).startsWith("QQuickPopupItem")) return true
        }
        return false
    }
    // No control has the keys: the window's own item has them, or one that is gone from sight,
    // or one that neither Tab reaches nor stands in a control that Tab reaches, as a list's row does.
    function lost(item) {
        if (!item || !item.visible || item === host.Window.contentItem) return true
        for (let above = item; above; above = above.parent) {
            if (above.activeFocusOnTab) return false
        }
        return true
    }
    function holds(outer, item) {
        for (let above = item ? item.parent : null; above; above = above.parent) {
            if (above === outer) return true
        }
        return false
    }
    /// The first list or grid that Tab reaches on the page shown, scrolled where it was left.
    function main_list() {
        // The search page's keys stay with its field, and its lists keep the places it kept.
        const shown = search_page.shown ? null : page.item
        if (!shown || !shown.visible) return null
        let stop = shown.nextItemInFocusChain(true)
        for (let i = 0; stop && i < 200 && host.holds(shown, stop); ++i) {
            // A list's header line takes the side arrows too, but the rows are the list.
            if (stop instanceof ListView || stop instanceof GridView
                    || (stop.takes_side_arrows === true && stop.list_header !== true)) {
                // A list shown again, with its place kept, goes on from the first row in view.
                if (stop instanceof ListView && stop.count > 0 && stop.currentIndex >= 0) {
                    const top = stop.indexAt(stop.width / 2, stop.contentY + 1)
                    const bottom = stop.indexAt(stop.width / 2, stop.contentY + stop.height - 1)
                    if (top >= 0 && (stop.currentIndex < top || (bottom >= 0 && stop.currentIndex > bottom)))
                        stop.currentIndex = top
                }
                return stop
            }
            stop = stop.nextItemInFocusChain(true)
        }
        return null
    }

    /// Makes the search page while the window has nothing else to do, a little at a time, so that
    /// the life's first search finds it made.
    function prepare_search() { search_page.wanted = true }

    Loader {
        id: page
        objectName: "page"
        anchors.fill: parent
        visible: !search_page.shown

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
        running: search_page.shown && page.item !== null
        onTriggered: host.unmake_page()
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
        id: browse
        BrowsePage {
            view: host.view
            art_cache: host.art_cache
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
        id: tracks
        TracksPage {
            view: host.view
        }
    }

    Component {
        id: search
        SearchPage {
            view: host.view
            art_cache: host.art_cache
        }
    }
}
