import QtQuick

// The outage screen with the service's message and its link.
Loader {
    property var fixtures

    Component.onCompleted: setSource("qrc:/Vantrel/FailwhaleView.qml", {
        message: "Vantrel is down for maintenance. Back in a few minutes.",
        buttonTitle: "Status page",
        buttonUrl: "https://status.vantrel.example"
    })
}
