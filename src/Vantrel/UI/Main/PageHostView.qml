// The logged-in host: the main screen over the page host's view model. Coming on screen refreshes
// the list, the user and the models; the app becoming active again fetches the models.
import QtQuick
import Vantrel

Item {
    id: host

    required property PageHostViewModel viewModel

    Component.onCompleted: viewModel.appeared()
    Connections {
        target: Qt.application
        function onStateChanged() {
            // Qt 6.4's qmllint knows Qt.application without the state a GUI application adds.
            if (Qt.application.state === Qt.ApplicationActive) // qmllint disable type
                host.viewModel.becameActive()
        }
    }

    // The main screen, once its model is there: null only when it could not be made.
    Loader {
        anchors.fill: parent
        active: host.viewModel.conversationRootViewModel !== null
        sourceComponent: ConversationRootView {
            objectName: "mainScreen"
            viewModel: host.viewModel.conversationRootViewModel // qmllint disable unqualified
        }
    }
}
