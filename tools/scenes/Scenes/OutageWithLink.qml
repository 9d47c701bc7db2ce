import QtQuick
import Vantrel

// The outage screen with the service's message and its link.
FailwhaleView {
    property var fixtures

    screens: fixtures.blockingScreens

    message: "Vantrel is down for maintenance. Back in a few minutes."
    buttonTitle: "Status page"
    buttonUrl: "https://status.vantrel.example"
}
