// The app's one window: its background alone until the app has its scene (the keyring is read first, and
// may ask for its password over this window), the start-up progress view until the migrations have run,
// then the root view.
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

    // Null until the app is made.
    property AppScene scene: null

    // The phone's size, within the screen's available area: a taller window would run off it. The
    // margin leaves room for the window's title bar, which the window manager adds above.
    width: Math.min(390, Screen.desktopAvailableWidth)
    height: Math.min(844, Screen.desktopAvailableHeight - 48)
    // The smallest phone the screens are laid out for, 320 wide; below it rows and sheets would cut
    // their texts and buttons.
    minimumWidth: 320
    minimumHeight: 480
    visible: true
    title: "Vantrel"
    color: Appearance.colors.appBackground

    Loader {
        anchors.fill: parent
        active: window.scene !== null && !window.scene.migrationsComplete
        sourceComponent: StartupProgressView {
            text: "Updating your app..."
            Component.onCompleted: window.scene.checkForMigrations()
        }
    }

    Loader {
        anchors.fill: parent
        active: window.scene !== null && window.scene.migrationsComplete
        sourceComponent: RootView {
            viewModel: window.scene.rootViewModel
            Component.onCompleted: window.scene.rootContentAppeared()
        }
    }

    Loader {
        anchors.fill: parent
        active: window.scene !== null
        sourceComponent: MicrophoneAccessView {
            access: window.scene.microphoneAccess
        }
    }

    Loader {
        anchors.fill: parent
        active: window.scene !== null
        sourceComponent: UnopenedLinkView {
            link: window.scene.unopenedLink
        }
    }
}
