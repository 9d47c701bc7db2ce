import QtQuick
import QtQuick.Controls.Basic
import Vantrel
import Scenes

// The app-icon picker, "The Circle™" in use.
StackView {
    property var fixtures

    initialItem: IconPicker {
        viewModel: DebugScenes.iconPickerModel()
    }
}
