// A page that ships inside the app, shown as a document: nothing for an absent URL, the page for a
// URL of the app's resources (read once per URL), its links opened in the browser. Its blocks are
// the rows of a list, each laid out as it comes into view: the licences laid out whole, as one
// text, held the window for seconds before their page showed.
import QtQuick
import Styleguide
import Vantrel

ListView {
    id: view

    property url url

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    topMargin: 8
    bottomMargin: 24
    model: document.blocks
    delegate: Text {
        required property int index
        required property var modelData

        x: 16
        width: ListView.view.width - 32
        // A gap between blocks, none between the pieces of one paragraph: they read as it did.
        topPadding: index > 0 && !modelData.continues ? 12 : 0
        text: modelData.text
        // Markup of the app's own: BundledDocument reads qrc resources only, and the texts of others
        // in them (the licence notices) were escaped when the page was written (scripts/make-licenses).
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        color: Scheme.colors.label
        linkColor: Scheme.colors.accentColor
        font.pixelSize: Typography.footnote
        onLinkActivated: link => document.openLink(link)
    }

    BundledDocument {
        id: document
        url: view.url
    }
}
