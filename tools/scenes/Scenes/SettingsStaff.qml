import QtQuick
import Vantrel
import Scenes

// The settings sheet of a staff user, with the Debug row.
SettingsView {
    property var fixtures

    function isReady() {
        return SettingsScenes.signedIn()
    }

    viewModel: SettingsScenes.settingsModel(true)
}
