// The list's last row while more pages exist: a spinner while one loads, "Load More History" after a
// failure, nothing while idle (the list then loads the next page as the row comes into view).
import QtQuick
import QtQuick.Controls.Basic
import Styleguide
import Vantrel

Item {
    id: row

    property int fetchState: HistoryViewModel.Idle

    signal loadMoreClicked()

    width: ListView.view ? ListView.view.width : 0
    height: fetchState === HistoryViewModel.NoMoreItems ? 0 : 64

    BusyIndicator {
        objectName: "fetchSpinner"
        anchors.centerIn: parent
        width: 28
        height: 28
        running: row.fetchState === HistoryViewModel.Fetching
        visible: running
    }
    Button {
        objectName: "loadMoreButton"
        anchors.fill: parent
        visible: row.fetchState === HistoryViewModel.FetchFailed
        flat: true
        contentItem: Text {
            text: "Load More History"
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Scheme.colors.accentColor
            font.pixelSize: Typography.body
        }
        background: Item {}
        onClicked: row.loadMoreClicked()
    }
}
