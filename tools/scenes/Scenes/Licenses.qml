import QtQuick
import Vantrel
import Scenes

// The licences page, read from the app's resources.
LicensesView {
    property var fixtures
}
