import QtQuick
import Styleguide
import Vantrel
import Scenes

// The banner cards over the app's background: info with a close button, an outage with its link,
// an error, and a recording's time and waveform.
Rectangle {
    property var fixtures

    color: Scheme.colors.appBackground

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16; topMargin: 60 }
        spacing: 16

        Repeater {
            model: [BannerScenes.info(), BannerScenes.outage(), BannerScenes.error(), BannerScenes.recording()]

            BannerCard {
                required property var modelData
                width: parent.width
                card: modelData
            }
        }
    }
}
