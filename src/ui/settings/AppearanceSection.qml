import QtQuick
import QtQuick.Layouts
import Vantor
// The kit's plain-text label, named as such: texts here may come from the server.
import Vantor as Kit

// 02 APPEARANCE: the colour schemes with their preview, the custom accent, density, catalogue
// numbers and the accent taken from the playing cover.
Column {
    id: section
    required property VantorView view
    required property SettingsModel model
    readonly property Preferences preferences: view.preferences
    readonly property Appearance appearance: view.appearance

    SettingsSectionHeader { number: "02"; title: "APPEARANCE"; width: parent.width }

    component SchemeGroup: Column {
        id: group
        required property string title
        required property bool dark
        required property SettingsModel model
        required property Appearance appearance
        required property Preferences preferences
        width: parent.width
        spacing: Theme.rem(0.375)
        SectionLabel { text: group.title }
        Row {
            id: cards
            width: parent.width
            spacing: Theme.rem(0.5)
            readonly property var shown: group.model.schemes.filter(s => s.dark === group.dark)
            Repeater {
                model: cards.shown
                SchemeCard {
                    id: card
                    required property var modelData
                    objectName: "set-scheme-" + card.modelData.index
                    width: (cards.width - (cards.shown.length - 1) * cards.spacing) / cards.shown.length
                    scheme: card.modelData
                    saved: group.model.scheme
                    previewed: group.model.scheme_preview
                    onHover_began: index => group.appearance.preview_scheme(index)
                    onHover_ended: index => group.appearance.end_preview_of(index)
                    onChosen: index => group.preferences.set_scheme(index)
                }
            }
        }
    }

    Item {
        width: parent.width
        implicitHeight: schemes.implicitHeight + 2 * Theme.rem(0.75) + 1

        Column {
            id: schemes
            y: Theme.rem(0.75)
            width: parent.width
            spacing: Theme.rem(0.75)

            Item {
                width: parent.width
                height: title.implicitHeight
                Kit.Label {
                    id: title
                    size: 13
                    font.weight: Font.DemiBold
                    text: "Colour Scheme"
                }
                Kit.Label {
                    anchors { right: parent.right; baseline: title.baseline }
                    mono: true
                    size: 10
                    color: Theme.muted
                    text: "Hover to preview · T next · ⇧T flip dark/light"
                }
            }
            SchemeGroup {
                title: "DARK"
                dark: true
                model: section.model
                appearance: section.appearance
                preferences: section.preferences
            }
            SchemeGroup {
                title: "LIGHT"
                dark: false
                model: section.model
                appearance: section.appearance
                preferences: section.preferences
            }
        }

        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.border
        }
    }

    SettingsRow {
        width: parent.width
        label: "Custom Accent"
        description: section.model.plain_scheme ? section.model.accent_description
                                                : "Classic themes keep their own colours"
        Row {
            visible: section.model.plain_scheme
            spacing: Theme.rem(0.5)
            ColorPicker {
                objectName: "color-picker"
                label: "Custom accent colour"
                value: section.model.has_custom_accent ? section.model.custom_accent : "transparent"
                onPicked: colour => section.model.pick_accent(colour)
            }
            BorderedButton {
                objectName: "set-accent-reset"
                visible: section.model.has_custom_accent
                label: "Reset"
                onClicked: section.preferences.set_custom_accent(-1)
            }
        }
    }

    SettingsRow {
        width: parent.width
        label: "Interface Density"
        description: "Row height, album tile size, and list spacing"
        OptionRow {
            prefix: "set-den"
            choices: [[0, "Compact"], [1, "Normal"], [2, "Spacious"]]
            current: section.model.density
            onChosen: value => section.preferences.set_density(value)
        }
    }

    SettingsRow {
        width: parent.width
        label: "Catalog Numbers"
        description: "Display record label catalog numbers in headers and player bar"
        SettingsToggle {
            objectName: "set-catno"
            value: section.model.show_catno
            onToggled: section.preferences.toggle_catno()
        }
    }

    SettingsRow {
        width: parent.width
        label: "Dynamic Cover Accent"
        description: section.model.sleeve_description
        SettingsToggle {
            objectName: "set-sleeve-ink"
            visible: section.model.plain_scheme
            value: section.model.sleeve_ink
            onToggled: section.preferences.toggle_dynamic_accent()
        }
    }
}
