import QtQuick
import Vantrel
import Scenes

// A long conversation scrolled up from its end to an earlier exchange.
MessagesView {
    property var fixtures

    messages: MessageListScenes.conversation(MessageListScenes.Long)
    Component.onCompleted: scrollToMessageId = "m5"
}
