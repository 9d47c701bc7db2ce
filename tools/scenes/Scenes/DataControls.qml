import QtQuick
import Vantrel
import Scenes

// The data controls, history on.
DataControlsView {
    property var fixtures

    viewModel: SettingsScenes.settingsModel(false).dataControlsViewModel
}
