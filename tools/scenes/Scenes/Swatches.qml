import QtQuick
import Styleguide

// The brand colours, the nine pairings and the named colours of the current scheme.
Rectangle {
    id: root

    property var fixtures

    color: Scheme.colors.appBackground

    component Heading: Text {
        color: Scheme.colors.label
        font.pixelSize: Typography.headline
        font.weight: Font.DemiBold
        textFormat: Text.PlainText
    }
    component Caption: Text {
        color: Scheme.colors.secondaryLabel
        font.pixelSize: Typography.caption2
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }

    Column {
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8

        Heading { text: "Brand colours" }
        Grid {
            columns: 4
            columnSpacing: 8
            rowSpacing: 6

            Repeater {
                model: Object.keys(Brand.colors)

                Column {
                    required property string modelData
                    spacing: 2

                    Rectangle {
                        width: 82
                        height: 34
                        radius: 6
                        color: Brand.colors[parent.modelData]
                        border.color: Scheme.colors.inputMessageBorder
                    }
                    Caption { width: 82; text: parent.modelData }
                }
            }
        }

        Heading { text: "Pairings" }
        Grid {
            columns: 3
            columnSpacing: 8
            rowSpacing: 8

            Repeater {
                model: Brand.pairings

                Rectangle {
                    required property var modelData
                    width: 113
                    height: 58
                    radius: 10
                    color: modelData.background

                    Text {
                        anchors.centerIn: parent
                        width: parent.width - 12
                        horizontalAlignment: Text.AlignHCenter
                        text: "Let’s create\n" + parent.modelData.name
                        textFormat: Text.PlainText
                        color: parent.modelData.foreground
                        font.family: Typography.serifFamily
                        font.pixelSize: Typography.footnote
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Heading { text: "Named colours" }
        Grid {
            columns: 2
            columnSpacing: 8
            rowSpacing: 4

            Repeater {
                // Only the colours: a name a view looked up and the scheme lacks (the composer asks for
                // "transparent") may show among the keys, without a value.
                model: Object.keys(Scheme.colors).filter(key => key !== "objectName" && typeof Scheme.colors[key] !== "function"
                                                              && Scheme.colors[key] !== undefined)

                Row {
                    required property string modelData
                    spacing: 6
                    width: 175

                    Rectangle {
                        width: 20
                        height: 20
                        radius: 4
                        color: Scheme.colors[parent.modelData]
                        border.color: Scheme.colors.inputMessageBorder
                    }
                    Caption {
                        width: 149
                        anchors.verticalCenter: parent.verticalCenter
                        text: parent.modelData
                    }
                }
            }
        }
    }
}
