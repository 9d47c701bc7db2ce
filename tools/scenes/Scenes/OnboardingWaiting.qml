import QtQuick
import Scenes

// The onboarding screen, waiting for the address to be verified, the address bold under the text.
Loader {
    property var fixtures

    Component.onCompleted: setSource("qrc:/Vantrel/OnboardingView.qml", { viewModel: OnboardingScenes.waiting() })
}
