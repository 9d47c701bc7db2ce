import QtQuick
import Vantrel

// The outage screen without a message or link: the default text, the poem, Try Again.
FailwhaleView {
    property var fixtures

    screens: fixtures.blockingScreens
}
