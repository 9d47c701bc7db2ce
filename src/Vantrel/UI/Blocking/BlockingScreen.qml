// The common frame of the screens that replace the app: the app's background, one centred column
// inset by 16 on every edge, with multi-line text centred; what they share with the app in screens.
import QtQuick
import QtQuick.Layouts
import Styleguide
import Vantrel

Rectangle {
    id: frame

    required property BlockingScreens screens
    default property alias content: column.data
    property alias spacing: column.spacing

    color: Scheme.colors.appBackground

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
    }
}
