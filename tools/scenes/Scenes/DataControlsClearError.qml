import QtQuick
import Vantrel
import Scenes

// The data controls with the alert of a clear that failed.
DataControlsView {
    id: screen

    property var fixtures

    viewModel: SettingsScenes.settingsModel(false).dataControlsViewModel

    Timer {
        interval: 50
        running: true
        onTriggered: MainScenes.act(screen, "clearError", "open")
    }
}
