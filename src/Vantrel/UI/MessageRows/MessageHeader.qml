// A message's author header: a 20 px icon on its coloured background (a circle, or a rounded
// square for a plug-in's logo) and the author's name in capitals, as plain text. Everything it shows
// comes from its MessageHeaderModel, so a reused row shows nothing of its previous message.
import QtQuick
import Styleguide
import Vantrel

Item {
    id: root

    property alias model: header

    implicitHeight: header.iconSize

    MessageHeaderModel {
        id: header
        dark: root.Scheme.dark
    }

    Row {
        x: 12
        spacing: 8

        Rectangle {
            id: background
            objectName: "iconBackground"
            width: header.iconSize
            height: header.iconSize
            radius: header.cornerRadius
            color: header.iconBackground
            clip: true

            VectorShape {
                objectName: "assistantLogo"
                anchors.fill: parent
                anchors.margins: header.iconPadding
                visible: header.icon === "logo"
                vector: visible ? Symbols.logo() : ({})
                color: "white"
            }
            RemoteIconView {
                objectName: "remoteIcon"
                anchors.fill: parent
                anchors.margins: header.iconPadding
                visible: header.icon === "remote" || header.icon === "pluginLogo"
                // A plug-in's logo may be a vector one, drawn for the box it shows in, and shows whole;
                // a user's picture fills the circle.
                logoSize: header.icon === "pluginLogo" ? header.iconSize - 2 * header.iconPadding : 0
                cornerRadius: Math.max(0, header.cornerRadius - header.iconPadding)
                url: visible ? header.iconUrl : ""
            }
        }

        Text {
            objectName: "authorName"
            anchors.verticalCenter: background.verticalCenter
            width: root.width - 12 - header.iconSize - 8
            text: header.authorName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Scheme.colors.secondaryLabel
            font.pixelSize: Typography.caption2
            font.weight: Font.DemiBold
        }
    }
}
