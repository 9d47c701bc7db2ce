import QtQuick
import Vantrel
import Scenes

// The data controls with the alert of an export requested.
DataControlsView {
    id: screen

    property var fixtures

    viewModel: SettingsScenes.settingsModel(false).dataControlsViewModel

    Timer {
        interval: 50
        running: true
        onTriggered: MainScenes.act(screen, "exportSuccess", "open")
    }
}
