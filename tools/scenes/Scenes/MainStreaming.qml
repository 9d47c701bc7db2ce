import QtQuick
import Vantrel
import Scenes

// A chat mid-stream: the prompt, the reply as far as it has come, and Stop in place of Send.
Item {
    property var fixtures

    ConversationRootView {
        anchors.fill: parent
        viewModel: MainScenes.streamingModel()
    }
}
