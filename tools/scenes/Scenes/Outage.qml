import QtQuick

// The outage screen without a message or link: the default text, the poem, Try Again.
Loader {
    property var fixtures

    source: "qrc:/Vantrel/FailwhaleView.qml"
}
