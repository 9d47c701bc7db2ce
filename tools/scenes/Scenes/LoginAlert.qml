import QtQuick
import Scenes

// The login screen a tick on, over a brand pairing, with the alert of a login the service refused.
Loader {
    property var fixtures

    Component.onCompleted: {
        setSource("qrc:/Vantrel/LoginView.qml", { viewModel: LoginScenes.refused(4) })
        // The greeting typed to its end.
        LoginScenes.advance(1500)
    }
}
