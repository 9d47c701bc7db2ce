import QtQuick
import Scenes

// The login screen while the browser has the login page: the note to continue there, and Cancel.
Loader {
    property var fixtures

    Component.onCompleted: {
        setSource("qrc:/Vantrel/LoginView.qml", { viewModel: LoginScenes.inBrowser() })
        // The greeting typed to its end.
        LoginScenes.advance(1500)
    }
}
