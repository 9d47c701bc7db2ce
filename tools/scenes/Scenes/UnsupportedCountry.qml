import QtQuick

// The unsupported-country screen.
Loader {
    property var fixtures

    source: "qrc:/Vantrel/UnsupportedCountryView.qml"
}
