import QtQuick
import Vantrel

// The sunset screen with the default message and a link without a title ("Continue").
SunsetView {
    property var fixtures

    buttonUrl: "https://vantrel.example/download"
}
