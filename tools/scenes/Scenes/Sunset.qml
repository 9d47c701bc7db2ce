import QtQuick
import Vantrel

// The sunset screen with the default message and a link without a title ("Continue").
SunsetView {
    property var fixtures

    screens: fixtures.blockingScreens

    buttonUrl: "https://vantrel.example/download"
}
