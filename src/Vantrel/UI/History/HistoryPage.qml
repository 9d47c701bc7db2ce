// What the history presentation shows: the list of conversations (a placeholder page until the
// list exists), "No chats" with a button that starts one, or "Chat History is off." with one that
// turns it on, as the view model decides.
import QtQuick
import QtQuick.Layouts
import Styleguide
import Vantrel

Rectangle {
    id: page

    required property ConversationRootViewModel viewModel

    signal closeClicked()
    signal startNewChat()

    readonly property int content: viewModel.historyContent

    color: Scheme.colors.elevatedBackground

    SheetHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "History"
        onCloseClicked: page.closeClicked()
    }

    ColumnLayout {
        objectName: "historyContent"
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 32 }
        spacing: 12

        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            name: page.content === ConversationRootViewModel.HistoryOff ? "clock.badge.xmark"
                  : page.content === ConversationRootViewModel.NoChats ? "bubble.left.and.bubble.right" : "clock"
            size: 40
            color: Scheme.colors.secondaryLabel
        }
        Text {
            objectName: "historyTitle"
            Layout.fillWidth: true
            text: page.content === ConversationRootViewModel.HistoryOff ? "Chat History is off."
                  : page.content === ConversationRootViewModel.NoChats ? "No chats" : "Your chats"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Scheme.colors.label
            font.pixelSize: Typography.title3
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "historySubtitle"
            Layout.fillWidth: true
            text: page.content === ConversationRootViewModel.HistoryOff
                  ? "New chats on this device won't appear in your history on any of your devices."
                  : page.content === ConversationRootViewModel.NoChats
                    ? "As you talk with Vantrel, your conversations will appear here."
                    : "The list of your conversations comes here."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Scheme.colors.secondaryLabel
            font.pixelSize: Typography.subheadline
        }
        RoundedButton {
            objectName: "historyAction"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            visible: page.content !== ConversationRootViewModel.List
            text: page.content === ConversationRootViewModel.HistoryOff ? "Turn on" : "Start new chat"
            onClicked: {
                if (page.content === ConversationRootViewModel.HistoryOff)
                    page.viewModel.turnOnHistory()
                else
                    page.startNewChat()
            }
        }
    }
}
