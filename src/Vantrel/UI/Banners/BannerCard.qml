// The banner the main screen shows: a card in the banner's style (info on the translucent material,
// error on dark grey, recording on the accent colour), its close button, texts and link chevron, the
// recording's live time and waveform. The top bar that holds it animates its coming and going.
import QtQuick
import QtQuick.Layouts
import Styleguide
import Vantrel

Item {
    id: row

    required property BannerCardModel card

    implicitHeight: card.shown ? frame.implicitHeight : 0

    Rectangle {
        id: frame
        objectName: "card"

        readonly property color titleColor: row.card.style === BannerCardModel.Info ? Scheme.colors.label : "white"

        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: row.card.shown
        implicitHeight: content.implicitHeight + 24
        radius: 12
        color: row.card.style === BannerCardModel.Waveform ? Scheme.colors.accentColor
               : row.card.style === BannerCardModel.Error ? Qt.hsva(0, 0, 0.2, 1)
               : Scheme.colors.ultraThinMaterial

        TapHandler {
            enabled: row.card.closesOnTap || row.card.hasLink
            onTapped: row.card.tap()
        }

        RowLayout {
            id: content
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
            spacing: 8

            SymbolIcon {
                objectName: "closeButton"
                visible: row.card.hasCloseButton && row.card.style !== BannerCardModel.Waveform
                name: "xmark.circle.fill"
                size: 20
                color: Scheme.colors.secondaryLabel
                TapHandler { onTapped: row.card.close() }
            }
            ColumnLayout {
                visible: row.card.style !== BannerCardModel.Waveform
                Layout.fillWidth: true
                spacing: 2

                Text {
                    objectName: "title"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: row.card.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: frame.titleColor
                    font.pixelSize: Typography.footnote
                }
                Text {
                    objectName: "subtitle"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: row.card.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Scheme.colors.secondaryLabel
                    font.pixelSize: Typography.footnote
                }
            }
            RowLayout {
                visible: row.card.style === BannerCardModel.Waveform
                spacing: 20

                Text {
                    objectName: "liveText"
                    visible: row.card.hasLiveText
                    text: row.card.liveText
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: Typography.footnote
                }
                WaveformDisplay {
                    objectName: "waveform"
                    visible: row.card.samples !== null
                    samples: row.card.samples
                    maxHeight: 25
                    color: "white"
                }
            }
            Item { Layout.fillWidth: true; visible: row.card.style === BannerCardModel.Waveform }
            SymbolIcon {
                objectName: "chevron"
                visible: row.card.hasLink
                name: "chevron.right"
                size: 14
                color: Scheme.colors.label
            }
        }
    }
}
