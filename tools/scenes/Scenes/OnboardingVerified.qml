import QtQuick
import Scenes

// The onboarding screen, the address verified: the page would open over it.
Loader {
    property var fixtures

    Component.onCompleted: setSource("qrc:/Vantrel/OnboardingView.qml", { viewModel: OnboardingScenes.verified() })
}
