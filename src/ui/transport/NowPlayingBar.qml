import QtQuick
import Vantor

// The strip along the bottom of the window: what plays at the left, the transport in the centre,
// the volume and what runs beside the music at the right. It holds no state: the root's
// controllers do, and the window hears from `navigate`, `toggle_listening`, `toggle_queue`,
// `open_equalizer` and `edit_metadata` what only it can do.
Rectangle {
    id: bar
    required property VantorView view
    property ArtLru art_cache: null
    property bool queue_open: false
    property bool on_listening_page: false
    signal navigate(var target)
    signal toggle_listening
    signal toggle_queue
    signal open_equalizer
    signal edit_metadata(string track_id)

    readonly property bool wide: (Window.window ? Window.width : width) >= 980
    readonly property real side_width: wide ? 338 : 236
    readonly property NowPlayingModel model: bar_model
    /// The open signal panel, or null: it rises over what lies above the bar.
    readonly property Item signal_panel: signal_loader.item

    implicitHeight: 88
    height: 88
    color: Theme.surface

    NowPlayingModel {
        id: bar_model
        view: bar.view
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: Theme.border
    }

    NowPlayingCard {
        id: card
        anchors { left: parent.left; leftMargin: Theme.rem(1); verticalCenter: parent.verticalCenter }
        width: bar.side_width
        model: bar.model
        art_cache: bar.art_cache
        wide: bar.wide
        on_listening_page: bar.on_listening_page
        onNavigate: target => bar.navigate(target)
        onToggle_listening: bar.toggle_listening()
        onEdit_metadata: track_id => bar.edit_metadata(track_id)
    }

    TransportColumn {
        anchors {
            left: card.right
            leftMargin: Theme.rem(0.75)
            right: cluster.left
            rightMargin: Theme.rem(0.75)
        }
        // On a whole pixel, for the seek line's sake (see the column).
        y: Math.round((parent.height - height) / 2)
        model: bar.model
        ground: bar.color
    }

    ControlCluster {
        id: cluster
        anchors { right: parent.right; rightMargin: Theme.rem(1); top: parent.top; bottom: parent.bottom }
        width: bar.wide ? 338 : 196
        model: bar.model
        wide: bar.wide
        queue_open: bar.queue_open
        onToggle_queue: bar.toggle_queue()
    }

    // While the panel is open, a press anywhere else on the bar closes it and still does what it does.
    MouseArea {
        z: 1
        anchors.fill: parent
        enabled: bar.model.signal_open
        onPressed: mouse => {
            const signal_button = cluster.signal_button
            const over_button = signal_button.visible
                && signal_button.contains(mapToItem(signal_button, mouse.x, mouse.y))
            if (!over_button) bar.model.dismiss_signal_panel()
            mouse.accepted = false
        }
    }

    Loader {
        id: signal_loader
        z: 2
        active: bar.model.signal_open && bar.model.has_item
        anchors { right: parent.right; rightMargin: 16; bottom: parent.bottom; bottomMargin: 98 }
        sourceComponent: SignalPathPopover {
            objectName: "signal-path-popover"
            model: bar.model
            onOpen_equalizer: bar.open_equalizer()
        }
    }
}
