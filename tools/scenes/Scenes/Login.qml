import QtQuick
import Scenes

// The login screen as it first shows: the first greeting over BrandBackground, the four buttons.
Loader {
    property var fixtures

    Component.onCompleted: {
        setSource("qrc:/Vantrel/LoginView.qml", { viewModel: LoginScenes.firstShown() })
        // The greeting typed to its end.
        LoginScenes.advance(1500)
    }
}
