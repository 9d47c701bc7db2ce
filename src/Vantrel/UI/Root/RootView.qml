// One screen per state of the app, each in a loader of its own that is active only in that state.
// The health check's progress view fades in and out; nothing else is animated.
import QtQuick
import Styleguide
import Vantrel

// The loaders' components below reach this file's ids. Qt 6.4's qmllint accepts that only under pragma
// ComponentBehavior: Bound, and Qt 6.4's Loader refuses to make a bound component, so unqualified names are
// not checked in this file.
// qmllint disable unqualified

Item {
    id: root

    required property RootViewModel viewModel
    readonly property int screen: viewModel.screen

    // The user's choice of scheme; the appearance falls back to the system's without one.
    Binding {
        target: Appearance
        property: "preferredScheme"
        value: root.viewModel.preferredColorScheme
    }

    Loader {
        objectName: "launch"
        anchors.fill: parent
        active: root.screen === RootViewModel.Launch
        sourceComponent: LaunchView {
            Component.onCompleted: {
                root.viewModel.launchShown()
                root.viewModel.onAppear()
            }
        }
    }
    Loader {
        objectName: "sunset"
        anchors.fill: parent
        active: root.screen === RootViewModel.Sunset
        sourceComponent: SunsetView {
            screens: root.viewModel.blockingScreens
            message: root.viewModel.message
            buttonTitle: root.viewModel.buttonTitle
            buttonUrl: root.viewModel.buttonUrl
        }
    }
    Loader {
        objectName: "failwhale"
        anchors.fill: parent
        active: root.screen === RootViewModel.Failwhale
        sourceComponent: FailwhaleView {
            screens: root.viewModel.blockingScreens
            message: root.viewModel.message
            buttonTitle: root.viewModel.buttonTitle
            buttonUrl: root.viewModel.buttonUrl
            onRetry: root.viewModel.retryFailwhale()
        }
    }
    Loader {
        objectName: "unsupportedCountry"
        anchors.fill: parent
        active: root.screen === RootViewModel.UnsupportedCountry
        sourceComponent: UnsupportedCountryView {
            screens: root.viewModel.blockingScreens
        }
    }
    Loader {
        objectName: "loggedOut"
        anchors.fill: parent
        active: root.screen === RootViewModel.LoggedOut && root.viewModel.loginViewModel !== null
        sourceComponent: LoginView {
            viewModel: root.viewModel.loginViewModel
        }
    }
    Loader {
        objectName: "onboarding"
        anchors.fill: parent
        active: root.screen === RootViewModel.Onboarding && root.viewModel.onboardingViewModel !== null
        sourceComponent: OnboardingView {
            viewModel: root.viewModel.onboardingViewModel
        }
    }
    Loader {
        objectName: "loggedIn"
        anchors.fill: parent
        active: root.screen === RootViewModel.LoggedIn && root.viewModel.pageHostViewModel !== null
        sourceComponent: PageHostView {
            viewModel: root.viewModel.pageHostViewModel
        }
    }
    Loader {
        objectName: "healthCheck"
        readonly property bool shown: root.screen === RootViewModel.HealthCheck
        anchors.fill: parent
        z: 1
        active: shown || opacity > 0
        opacity: shown ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: 1000 }
        }
        sourceComponent: StartupProgressView {
            text: "Checking system health..."
        }
    }
}
