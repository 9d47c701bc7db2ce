import QtQuick

// The launch screen: the launch image at the centre, dark in both schemes.
Loader {
    property var fixtures

    source: "qrc:/Vantrel/LaunchView.qml"
}
