import QtQuick
import Scenes

// The login screen while a login waits on a page no browser could show: its address, selectable, and
// Cancel.
Loader {
    property var fixtures

    Component.onCompleted: {
        setSource("qrc:/Vantrel/LoginView.qml", { viewModel: LoginScenes.withoutBrowser() })
        // The greeting typed to its end.
        LoginScenes.advance(1500)
    }
}
