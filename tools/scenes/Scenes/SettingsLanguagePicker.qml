import QtQuick
import Vantrel
import Scenes

// The settings sheet with its language picker open at a choice far down the list: the menu fills
// the window's height and opens scrolled so the checked language sits in its middle.
SettingsView {
    id: sheet

    property var fixtures
    property bool tapped: false

    function isReady() {
        if (!SettingsScenes.signedIn())
            return false
        if (!tapped) {
            tapped = true
            viewModel.languageIndex = viewModel.languageNames.indexOf("Polish")
            MainScenes.act(sheet, "languageRow", "clicked")
            return false
        }
        const row = MainScenes.find(sheet, "languageRow") as Item
        return MainScenes.find(row, "pickerMenu")?.opened ?? false
    }

    viewModel: SettingsScenes.settingsModel(false)
}
