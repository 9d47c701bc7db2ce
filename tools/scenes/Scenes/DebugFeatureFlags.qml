import QtQuick
import QtQuick.Controls.Basic
import Vantrel
import Scenes

// The flag screen opened from the debug screen, a local and a remote override stored (in semibold).
StackView {
    property var fixtures

    initialItem: FeatureFlagView {
        viewModel: DebugScenes.featureFlagModel()
    }
}
