import QtQuick
import Vantrel
import Scenes

// The settings sheet after Terms of Use found no browser: the page's address over it, selectable.
Item {
    property var fixtures

    function isReady() {
        return SettingsScenes.signedIn()
    }

    SettingsView {
        id: sheet
        anchors.fill: parent
        viewModel: SettingsScenes.settingsModel(false)
    }
    UnopenedLinkView {
        anchors.fill: parent
        link: SettingsScenes.unopenedLink(sheet.viewModel.termsOfUseURL)
    }
}
