import QtQuick

// The sunset screen with the default message and a link without a title ("Continue").
Loader {
    property var fixtures

    Component.onCompleted: setSource("qrc:/Vantrel/SunsetView.qml", {
        buttonUrl: "https://vantrel.example/download"
    })
}
