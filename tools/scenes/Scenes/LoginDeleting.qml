import QtQuick
import Scenes

// The login screen as its first greeting is deleted for the next: the last units shrink into their
// places and fade, the caret stands after what is still drawn, clear of every letter.
Loader {
    property var fixtures

    Component.onCompleted: {
        const viewModel = LoginScenes.firstShown()
        setSource("qrc:/Vantrel/LoginView.qml", { viewModel: viewModel })
        // Typed by 1.5 s; then the next greeting, and 110 ms of its deletion.
        LoginScenes.advance(1500)
        LoginScenes.nextGreeting(viewModel)
        LoginScenes.advance(110)
    }
}
