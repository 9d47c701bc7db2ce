// A page that ships inside the app, shown as a document: nothing for an absent URL, the page for a
// URL of the app's resources (read once per URL), its links opened in the browser.
import QtQuick
import QtQuick.Layouts
import Styleguide
import Vantrel

Text {
    id: view

    property url url

    Layout.fillWidth: true
    Layout.leftMargin: 16
    Layout.rightMargin: 16
    text: document.text
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    color: Scheme.colors.label
    linkColor: Scheme.colors.accentColor
    font.pixelSize: Typography.footnote
    onLinkActivated: link => document.openLink(link)

    BundledDocument {
        id: document
        url: view.url
    }
}
