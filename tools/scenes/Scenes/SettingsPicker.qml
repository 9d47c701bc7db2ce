import QtQuick
import Vantrel
import Scenes

// The settings sheet with its colour-scheme picker open: the app's menu, the current choice checked.
SettingsView {
    id: sheet

    property var fixtures
    property bool tapped: false

    function isReady() {
        if (!SettingsScenes.signedIn())
            return false
        if (!tapped) {
            tapped = true
            MainScenes.act(sheet, "colorSchemeRow", "clicked")
            return false
        }
        return MainScenes.find(sheet, "pickerMenu")?.opened ?? false
    }

    viewModel: SettingsScenes.settingsModel(false)
}
