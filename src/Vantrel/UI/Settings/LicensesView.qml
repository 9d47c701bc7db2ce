// The licences of what the app is built on: a page from the app's resources, so it opens offline.
import QtQuick
import Vantrel

SettingsPage {
    title: "Licenses"

    ownList: WebView {
        objectName: "licensesDocument"
        url: "qrc:/Vantrel/Licenses.html"
    }
}
