import QtQuick
import Scenes

// The onboarding screen, a token that cannot drive onboarding: the message as the title, no text.
Loader {
    property var fixtures

    Component.onCompleted: setSource("qrc:/Vantrel/OnboardingView.qml", { viewModel: OnboardingScenes.failed() })
}
