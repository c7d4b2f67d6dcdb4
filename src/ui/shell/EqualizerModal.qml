import QtQuick
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// The frame of the equaliser: its heading and close button over the body that the equaliser's own
// view gives (`body`), fading in each time it opens.
Loader {
    id: frame
    required property Navigator navigator
    property VantorView view: null
    property Component body: Component {
        EqualizerBody {
            view: frame.view
        }
    }

    anchors.fill: parent
    active: navigator.eq_open

    sourceComponent: Modal {
        id: modal
        objectName: "eq-modal-backdrop"
        card_name: "eq-modal-card"
        card_width: 640
        card_top: 76
        onDismissed: frame.navigator.close_equalizer()
        default_action: () => frame.navigator.close_equalizer()

        FadeIn {
            panel: modal.card
            from_opacity: 0.2
        }

        Item {
            width: parent.width
            height: heading.height

            Column {
                id: heading
                spacing: Theme.rem(0.125)
                SectionLabel {
                    text: "10-BAND GRAPHIC EQUALIZER"
                    color: Theme.accent
                }
                Kit.Label {
                    text: "Equalizer"
                    size: 21
                    font.family: Theme.display_family
                    font.weight: Font.Bold
                }
            }

            Rectangle {
                objectName: "eq-modal-close"
                anchors { right: parent.right; top: parent.top }
                width: 26
                height: 26
                color: close_area.containsMouse ? Theme.muted_background : "transparent"
                IconImage {
                    anchors.centerIn: parent
                    icon: Icon.Close
                    size: 14
                    color: Theme.muted
                }
                MouseArea {
                    id: close_area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: frame.navigator.close_equalizer()
                }
                activeFocusOnTab: true
                Keys.onReturnPressed: frame.navigator.close_equalizer()
                Keys.onEnterPressed: frame.navigator.close_equalizer()
                FocusFrame {}
                Accessible.role: Accessible.Button
                Accessible.name: "Close"
            }
        }

        Loader {
            width: parent.width
            active: frame.view !== null
            sourceComponent: frame.body
        }
    }
}
