import QtQuick
import Vantrel
import Scenes

// A reply arriving under its prompt: its text so far ends in the typing dot, and Stop stands in the
// send button's place.
MessagesView {
    property var fixtures

    messages: MessageListScenes.conversation(MessageListScenes.Streaming)
}
