// The app's one window: the start-up progress view until the migrations have run, then the root view.
import QtQuick
import QtQuick.Window
import Styleguide
import Vantrel

// The loaders' components below reach this file's ids. Qt 6.4's qmllint accepts that only under pragma
// ComponentBehavior: Bound, and Qt 6.4's Loader refuses to make a bound component, so unqualified names are
// not checked in this file.
// qmllint disable unqualified

Window {
    id: window

    required property AppScene scene
    readonly property bool dark: Appearance.dark

    width: 390
    height: 844
    visible: true
    title: "Vantrel"
    color: Appearance.colors.appBackground

    Loader {
        anchors.fill: parent
        active: !window.scene.migrationsComplete
        sourceComponent: StartupProgressView {
            text: "Updating your app..."
            Component.onCompleted: window.scene.checkForMigrations()
        }
    }

    Loader {
        anchors.fill: parent
        active: window.scene.migrationsComplete
        sourceComponent: RootView {
            viewModel: window.scene.rootViewModel
            dark: window.dark
            Component.onCompleted: window.scene.rootContentAppeared()
        }
    }
}
