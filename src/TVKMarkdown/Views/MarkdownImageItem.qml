// An image item: the picture at its aspect ratio within the options' maximum width (and at most twice
// the view's width tall), 100 points tall until it is shown; a spinner while it loads; on failure a
// panel with "Error loading image" and "Retry". Its menu: "Copy" and "Save to Pictures" once shown,
// "Open in Browser" (through the link policy) before.
import QtQuick
import QtQuick.Controls.Basic
import TVKMarkdown

Item {
    id: root

    property MarkdownItemSource source
    property MarkdownViewModel view

    readonly property alias image: image
    readonly property alias itemMenu: itemMenu
    readonly property alias errorPanel: errorPanel
    readonly property alias spinner: spinner

    // An image was shown; the height is about to change.
    signal loaded()

    height: image.height

    Accessible.role: Accessible.Graphic
    Accessible.name: image.accessibleName

    MarkdownImageView {
        id: image
        itemData: root.source ? root.source.itemData : undefined
        width: root.view && root.view.maxImageWidth > 0 ? Math.min(root.width, root.view.maxImageWidth)
                                                        : root.width
        height: heightFor(imageSize, width, root.width)
        onLoaded: root.loaded()
    }

    BusyIndicator {
        id: spinner
        anchors.centerIn: image
        running: image.status === MarkdownImageView.Loading
        visible: running
        // The ring is drawn in the palette's dark colour, which would vanish on a dark scheme.
        palette.dark: root.view ? root.view.activityIndicatorColor : "gray"
    }

    Rectangle {
        id: errorPanel
        visible: image.status === MarkdownImageView.Failed
        anchors.fill: image
        color: root.view ? root.view.contentBackground : "transparent"
        radius: root.view ? root.view.cornerRadius : 0

        Column {
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 0
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Error loading image"
                textFormat: Text.PlainText
                color: root.view ? root.view.textColor : "black"
                font.pixelSize: 12
            }
            Button {
                anchors.horizontalCenter: parent.horizontalCenter
                flat: true
                padding: 12
                text: "Retry"
                font.pixelSize: 13
                // A flat button draws its text in windowText, and in buttonText while pressed.
                palette.windowText: "#007AFF"
                palette.buttonText: "#007AFF"
                onClicked: image.retry()
            }
        }
    }

    Text {
        visible: image.notice !== ""
        anchors.bottom: image.bottom
        anchors.horizontalCenter: image.horizontalCenter
        text: image.notice
        textFormat: Text.PlainText
        color: root.view ? root.view.textColor : "black"
    }

    ItemMenu {
        id: itemMenu
        anchors.fill: image
        z: -1
        source: root.source
        view: root.view
        imageView: image
    }
}
