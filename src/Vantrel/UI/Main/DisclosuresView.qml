// The welcome sheet of a first run: title, description and three rows of what to know, in an area
// that scrolls (and bounces only when its content is taller than itself), with Continue below it.
import QtQuick
import QtQuick.Layouts
import Styleguide

Rectangle {
    id: view

    signal shown()
    signal continueClicked()

    color: Scheme.colors.appBackground
    Component.onCompleted: shown()

    component DisclosureRow: RowLayout {
        id: row
        property string symbol
        property color symbolColor
        property string title
        property string text

        Layout.fillWidth: true
        spacing: 16
        Item {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 40
            Layout.preferredHeight: 28
            SymbolIcon {
                anchors.centerIn: parent
                name: row.symbol
                size: 24
                color: row.symbolColor
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Scheme.colors.label
                font.pixelSize: Typography.body
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
            }
            Text {
                Layout.fillWidth: true
                text: row.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Scheme.colors.secondaryLabel
                font.pixelSize: Typography.body
            }
        }
    }

    ColumnLayout {
        anchors { fill: parent; margins: 16; leftMargin: 24; rightMargin: 24 }
        spacing: 0

        Flickable {
            id: scroller
            objectName: "disclosuresScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: content.implicitHeight
            clip: true

            BounceIfNeeded { flickable: scroller }

            ColumnLayout {
                id: content
                width: scroller.width
                spacing: 28

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 32
                    spacing: 16
                    Text {
                        Layout.fillWidth: true
                        text: "Welcome to\nVantrel"
                        textFormat: Text.PlainText
                        color: Scheme.colors.label
                        font.pixelSize: 34
                        font.weight: Font.DemiBold
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "This official app is free, syncs your history across devices, and brings you the latest model improvements from Tarvik."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Scheme.colors.secondaryLabel
                        font.pixelSize: Typography.body
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 16
                    DisclosureRow {
                        symbol: "binoculars.fill"
                        symbolColor: "#34c759"
                        title: "Vantrel can be inaccurate"
                        text: "Vantrel may provide inaccurate information about people, places, or facts."
                    }
                    DisclosureRow {
                        symbol: "lock.fill"
                        symbolColor: "#af52de"
                        title: "Don\u2019t share sensitive info"
                        text: "Chats may be reviewed by our AI trainers to improve our systems."
                    }
                    DisclosureRow {
                        symbol: "gearshape.fill"
                        symbolColor: Scheme.colors.systemGray
                        title: "Control your chat history"
                        text: "Decide whether new chats on this device will appear in your history and be used to improve our systems."
                    }
                }
            }
        }
        RoundedButton {
            objectName: "continueButton"
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: "Continue"
            onClicked: view.continueClicked()
        }
    }
}
