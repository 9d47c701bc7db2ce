import QtQuick
import Vantrel
import Scenes

// A finished conversation in a window wider than the compact threshold, with the follow-up
// suggestions above the composer.
MessagesView {
    property var fixtures
    // The tool's window takes this size instead of a phone's.
    readonly property size windowSize: Qt.size(1024, 768)

    messages: MessageListScenes.conversation(MessageListScenes.Suggested)
}
