import QtQuick
import Vantrel

// The unsupported-country screen.
UnsupportedCountryView {
    property var fixtures

    screens: fixtures.blockingScreens
}
