// One conversation of the history list: its title (a spinner beside it while one is generated) and
// a line under it, the search's matching message or else the last message. A swipe to the left
// reveals "Delete", which acts only when tapped; a press and hold or a right click asks for the
// row's menu.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Styleguide
import Vantrel

SwipeDelegate {
    id: row
    objectName: "historyRow"

    required property int index
    required property string conversationId
    required property string searchPreview
    required property bool hasSearchPreview
    required property HistoryViewModel history

    // Made when the row is, so only rows shown (and those the list keeps ready) have one.
    readonly property HistoryCellViewModel cell: history.historyCellViewModel(conversationId)
    readonly property string secondaryText: hasSearchPreview ? searchPreview
                                                              : cell && cell.hasLastMessage ? cell.lastMessage : ""

    signal chosen(string conversationId)
    signal menuRequested(string conversationId, Item row)

    width: ListView.view ? ListView.view.width : 0
    height: Math.max(60, column.implicitHeight + 20)
    leftPadding: 32
    rightPadding: 32
    Accessible.name: title.text

    // The items inside name each other by id, which makes this assignment immediate; the content is
    // always ours, so only the deferral is lost.
    contentItem: Item { // qmllint disable deferred-property-id
        Column {
            id: column
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: 2

            Item {
                width: parent.width
                height: title.implicitHeight
                BusyIndicator {
                    objectName: "titleSpinner"
                    anchors.verticalCenter: parent.verticalCenter
                    x: -4
                    width: 20
                    height: 20
                    running: row.cell ? row.cell.generating : false
                    visible: running
                }
                Text {
                    id: title
                    objectName: "rowTitle"
                    width: parent.width
                    text: row.cell ? row.cell.title : ""
                    textFormat: Text.PlainText
                    // As the line below: a title can hold line breaks too.
                    wrapMode: Text.Wrap
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    color: Scheme.colors.label
                    font.pixelSize: Typography.subheadline
                    font.weight: Font.DemiBold
                }
            }
            Text {
                objectName: "rowSecondary"
                width: parent.width
                visible: text !== ""
                text: row.secondaryText
                textFormat: Text.PlainText
                // Wrapped and cut to one line rather than unwrapped: an unwrapped message of several
                // lines, once elided, stays elided at its narrowest width when the window widens again.
                wrapMode: Text.Wrap
                maximumLineCount: 1
                elide: Text.ElideRight
                color: Scheme.colors.secondaryLabel
                font.pixelSize: Typography.footnote
            }
        }
    }
    background: Rectangle {
        color: row.down ? Scheme.colors.backgroundInputDeselected : Scheme.colors.appBackground
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 32 }
            height: 1
            color: Scheme.colors.inputMessageBorder
            opacity: 0.5
        }
    }

    // Revealed by the swipe; deletes only when tapped.
    swipe.right: AbstractButton {
        objectName: "swipeDelete"
        anchors.right: parent.right
        height: parent.height
        width: 84
        Accessible.name: "Delete"
        background: Rectangle {
            color: Scheme.colors.systemRed
        }
        contentItem: Item {
            Column {
                anchors.centerIn: parent
                spacing: 2
                SymbolIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "trash.fill"
                    size: 18
                    color: "white"
                }
                Text {
                    text: "Delete"
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: Typography.footnote
                    font.weight: Font.DemiBold
                }
            }
        }
        onClicked: row.history.swipeDelete(row.conversationId)
    }

    onClicked: {
        if (swipe.position === 0)
            chosen(conversationId)
        else
            swipe.close()
    }
    onPressAndHold: menuRequested(conversationId, row)
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: row.menuRequested(row.conversationId, row)
    }
    Connections {
        target: row.history
        function onSwipeDeleteFinished(conversationId: string, deleted: bool) {
            if (conversationId === row.conversationId && !deleted)
                row.swipe.close()
        }
    }
}
