import QtQuick
import Vantrel

// The address of a link no browser opened, over any screen, selectable to copy into a browser, or
// the path of a picture no image viewer opened; OK or Escape closes it.
Item {
    id: view

    required property UnopenedLink link

    AlertDialog {
        objectName: "unopenedLink"
        readonly property bool wanted: view.link.address !== ""
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: view.link.dismiss()
        heading: view.link.isFile ? qsTr("No image viewer opened") : qsTr("No browser opened")
        message: view.link.isFile ? qsTr("Open this file in an image viewer:")
                                  : qsTr("Open this address in a browser:")
        selectableText: view.link.address
        buttons: [{ text: qsTr("OK"), role: "cancel" }]
    }
}
