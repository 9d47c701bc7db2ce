import QtQuick
import Vantrel
import Scenes

// The settings sheet of a member: no Debug row.
SettingsView {
    property var fixtures

    function isReady() {
        return SettingsScenes.signedIn()
    }

    viewModel: SettingsScenes.settingsModel(false)
}
