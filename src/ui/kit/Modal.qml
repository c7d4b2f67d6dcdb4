import QtQuick
import Vantor

// The frame of every dialog: a backdrop over the whole window that asks to close on a press, and a
// square card near the top with a hard shadow. A press inside the card stays there.
Rectangle {
    id: modal
    default property alias content: body.data
    /// The card itself, for an open animation.
    readonly property alias card: card
    property real card_width: 480
    /// The card's own name; the backdrop carries the modal's.
    property string card_name: objectName + "-card"
    /// The card is never wider than this share of the window.
    property real card_max_share: 0.94
    property real card_top: 76
    property real card_padding: Theme.rem(1.25)
    property real card_spacing: Theme.rem(0.875)
    property color card_color: Theme.surface
    signal dismissed
    /// What Enter does with the keys on the dialog itself, or on a part of it that takes no Enter:
    /// its default button's action, or none. A field that submits on Enter takes the key first, and
    /// Enter with a modifier goes on to whatever holds the dialog.
    property var default_action: null
    Keys.onPressed: event => {
        const enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
        event.accepted = enter && (event.modifiers & ~Qt.KeypadModifier) === Qt.NoModifier
            && modal.default_action !== null
        if (event.accepted) modal.default_action()
    }

    anchors.fill: parent
    color: Theme.overlay

    // The keys stay in the dialog: Tab and Shift+Tab go round its own controls, not the page's.
    // Open, it takes them from the page; closed, it gives them back to the control that had them.
    readonly property bool keeps_tab: true
    KeyLoan {
        id: loan
        holder: modal
    }
    onVisibleChanged: visible ? loan.take() : loan.give_back()
    Component.onCompleted: if (visible) loan.take()
    Component.onDestruction: loan.give_back()

    // The page under the backdrop takes no pointer at all: no hover, no wheel.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        hoverEnabled: true
        onPressed: modal.dismissed()
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        id: shadow
        x: card.x + 4
        y: card.y + 4
        width: card.width
        height: card.height
        color: Theme.shadow
    }

    Rectangle {
        id: card
        objectName: modal.card_name
        x: Math.round((modal.width - width) / 2)
        y: modal.card_top
        width: Math.min(modal.card_width, modal.width * modal.card_max_share)
        height: body.implicitHeight + 2 * modal.card_padding
        color: modal.card_color
        border.width: 1
        border.color: Theme.border

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Column {
            id: body
            x: modal.card_padding
            y: modal.card_padding
            width: card.width - 2 * modal.card_padding
            spacing: modal.card_spacing
        }
    }
}
