import QtQuick
import QtQuick.Templates as T
import Vantor

// A popup menu in the kit's look; a `PopupMenu` inside another one is its submenu, shown under its
// `title`. Items are `PopupMenuItem`s and `MenuSeparator`s. Texts go through the kit's label, so
// "&" shows as typed. A menu taller than `most_height` scrolls within it.
T.Menu {
    id: menu

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    property real most_height: Infinity
    implicitHeight: Math.min(most_height, Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                                   contentHeight + topPadding + bottomPadding))
    padding: 4
    margins: 0
    overlap: 1
    cascade: true

    delegate: PopupMenuItem {}

    // The keys go back to the control that opened the menu once it closes.
    KeyLoan {
        id: loan
        holder: menu.contentItem ? menu.contentItem.parent : null
    }
    onAboutToShow: loan.take()
    onClosed: loan.give_back()
    // Opened from the keys, it lights its first entry, so that the first Return chooses it.
    onOpened: {
        if (!KeyboardUse.active || currentIndex >= 0) return
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry && entry.visible && entry.enabled && entry.activeFocusOnTab) {
                currentIndex = i
                return
            }
        }
    }

    contentItem: ListView {
        // Its current row's unseen highlight jumps: gliding, it would draw frames for seconds.
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        implicitHeight: contentHeight
        implicitWidth: {
            let widest = 160
            for (let i = 0; i < count; ++i) {
                const item = itemAtIndex(i)
                if (item) widest = Math.max(widest, item.implicitWidth)
            }
            return widest
        }
        model: menu.contentModel
        interactive: Window.window ? contentHeight + menu.topPadding + menu.bottomPadding > menu.height : false
        clip: true
        // The menu's current item, followed once the event that moved it has ended: items inserted
        // under a still pointer move the hovered one, and the menu, told at once, would write back
        // into this list while it is still taking the first value.
        Binding on currentIndex {
            value: menu.currentIndex
            delayed: true
        }
        // A menu held to a height shows that it scrolls.
        T.ScrollBar.vertical: ScrollBar {}
    }

    background: Rectangle {
        color: Theme.raised
        border.width: 1
        border.color: Theme.border
        Rectangle {
            z: -1
            x: 4
            y: 4
            width: parent.width
            height: parent.height
            color: Theme.shadow
        }
    }

    /// Puts `item`, entry `index` of a block of entries made by an Instantiator, into its place in
    /// the block that follows the fixed item `before`.
    function insert_after(before, index, item) {
        for (let i = 0; i < count; ++i) {
            if (itemAt(i) === before) return insertItem(i + 1 + index, item)
        }
        insertItem(count, item)
    }

    T.Overlay.modal: Rectangle { color: "transparent" }
    T.Overlay.modeless: Rectangle { color: "transparent" }
}
