import QtQuick
import Vantrel
import Scenes

// A request that failed: the backend's words above Retry, pinned at the end under the prompt.
MessagesView {
    property var fixtures

    messages: MessageListScenes.conversation(MessageListScenes.Failed)
}
