// The in-app browser's page over the whole window: a bar with Cancel over a web view on a profile of
// its own. What may load is the presenter's decision; the page asks it and refuses the rest.
import QtQuick
import QtQuick.Controls.Basic
import QtWebEngine
import Styleguide
import VantrelWebPages

Rectangle {
    id: page

    required property url url
    required property WebEnginePagePresenter presenter
    // The view's profile, for the presenter.
    property alias profile: web.profile

    anchors.fill: parent
    z: 1000
    color: Scheme.colors.appBackground
    Component.onCompleted: web.forceActiveFocus()

    // Nothing under the page takes its clicks or wheel turns.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Item {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 52

        AbstractButton {
            id: cancel
            objectName: "cancelPage"
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            height: 32
            Accessible.name: "Cancel"
            contentItem: Text {
                text: "Cancel"
                textFormat: Text.PlainText
                verticalAlignment: Text.AlignVCenter
                color: cancel.down ? Qt.darker(Scheme.colors.accentColor, 1.3) : Scheme.colors.accentColor
                font.pixelSize: Typography.body
            }
            background: Item {}
            onClicked: page.presenter.cancel()
        }
        EdgeBorder {
            edges: [EdgeBorder.BottomEdge]
            color: Scheme.colors.inputMessageBorder
        }
    }

    WebEngineView {
        id: web
        objectName: "webView"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        url: page.url
        // Off the record and the view's own, so it goes after the view: what the service's pages
        // store goes with the page.
        profile: WebEngineProfile {
            offTheRecord: true
            onDownloadRequested: download => download.cancel()
        }
        settings.unknownUrlSchemePolicy: WebEngineSettings.DisallowUnknownUrlSchemes

        onNavigationRequested: request => {
            if (!page.presenter.admitsNavigation(request.url, request.isMainFrame))
                request.reject()
        }
        // Never a window of its own.
        onNewWindowRequested: request => page.presenter.openNewWindow(request.requestedUrl)
        onCertificateError: error => error.rejectCertificate()
        onFeaturePermissionRequested: (origin, feature) => web.grantFeaturePermission(origin, feature, false)
        onRegisterProtocolHandlerRequested: request => request.reject()
    }
}
