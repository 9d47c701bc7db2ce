import QtQuick
import Styleguide

// The platform's text styles in the system family, then the kit's fonts in the mapped families.
Rectangle {
    id: root

    property var fixtures

    color: Scheme.colors.appBackground

    Column {
        x: 16
        y: 8
        width: parent.width - 32
        spacing: 0

        Repeater {
            model: [
                ["Title 1", Typography.title1, Font.Normal], ["Title 2", Typography.title2, Font.Normal],
                ["Title 3", Typography.title3, Font.Normal], ["Headline", Typography.headline, Font.DemiBold],
                ["Body", Typography.body, Font.Normal], ["Callout", Typography.callout, Font.Normal],
                ["Subheadline", Typography.subheadline, Font.Normal], ["Footnote", Typography.footnote, Font.Normal],
                ["Caption 1", Typography.caption1, Font.Normal], ["Caption 2", Typography.caption2, Font.Normal]
            ]

            Text {
                required property var modelData
                width: parent.width
                text: modelData[0] + " · " + modelData[1] + " px"
                textFormat: Text.PlainText
                color: Scheme.colors.label
                font.pixelSize: modelData[1]
                font.weight: modelData[2]
                elide: Text.ElideRight
            }
        }

        Item { width: 1; height: 6 }

        Repeater {
            model: Object.keys(Typography.kitFonts)

            Text {
                required property string modelData
                width: parent.width
                text: modelData === "recordTimer" ? "0:42" : modelData
                textFormat: Text.PlainText
                color: Scheme.colors.label
                font: Typography.kitFonts[modelData]
                elide: Text.ElideRight
            }
        }
    }
}
