import QtQuick
import Vantor

// 03 LIBRARY & SYSTEM: the page opened at launch, the first layout of a browse page, play reports
// and the menu-bar controller.
Column {
    id: section
    required property VantorView view
    required property SettingsModel model
    readonly property Preferences preferences: view.preferences

    SettingsSectionHeader { number: "03"; title: "LIBRARY & SYSTEM"; width: parent.width }

    SettingsRow {
        width: parent.width
        label: "Startup View"
        description: "Page opened when vantor launches"
        OptionRow {
            prefix: "set-start"
            choices: [[0, "Labels"], [1, "Albums"], [2, "Recent"], [3, "Tracks"], [4, "Artists"], [5, "Favourites"]]
            current: section.model.startup_page
            onChosen: value => section.preferences.set_startup_page(value)
        }
    }

    SettingsRow {
        width: parent.width
        label: "Default Browse Layout"
        description: "Initial view mode for new browse views (label pages still default to Table)"
        OptionRow {
            prefix: "set-vm"
            choices: [[0, "Grid"], [1, "Contact"], [2, "Table"], [3, "Split"]]
            current: section.model.view_mode
            onChosen: value => section.preferences.set_default_view_mode(value)
        }
    }

    SettingsRow {
        width: parent.width
        label: "Scrobble Plays"
        description: "Report now playing and completed listens to Navidrome"
        SettingsToggle {
            objectName: "set-scrobble"
            value: section.model.scrobble
            onToggled: section.preferences.toggle_scrobble()
        }
    }

    SettingsRow {
        width: parent.width
        label: section.model.menubar_label
        description: section.model.menubar_description
        SettingsToggle {
            objectName: "set-menubar"
            value: section.model.menubar
            onToggled: section.preferences.toggle_menubar()
        }
    }
}
