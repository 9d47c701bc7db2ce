import QtQuick
import Scenes

// The login screen as its first greeting is typed: "Let’s" shown, the space next, the sixth unit
// coming in on its spring, the caret after it and the units to come not yet shown.
Loader {
    property var fixtures

    Component.onCompleted: {
        setSource("qrc:/Vantrel/LoginView.qml", { viewModel: LoginScenes.firstShown() })
        // The typing begins after the pause, 0.4 s in; each unit takes 50 ms.
        LoginScenes.advance(400 + 265)
    }
}
