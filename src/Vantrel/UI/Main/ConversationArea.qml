// The conversation below the top bar: the product name while the conversation is new (it comes
// 300 ms after the area shows, goes when the keyboard comes up or the first message is sent, and
// comes back when the keyboard goes while nothing is focused), a progress indicator while a
// conversation loads without messages to show, and the message list with its composer, made anew
// for each conversation. It opens the share screen for the shared message.
import QtQuick
import QtQuick.Controls.Basic
import Styleguide
import Vantrel

Item {
    id: area

    required property ConversationViewModel viewModel
    // The composer's focus request; set back to false once served.
    property bool isFocused: false
    property bool showsHistory: false
    property string logoText: ""
    property bool keyboardVisible: Qt.inputMethod.visible

    signal focusServed()

    function showGreeting() {
        logoText = "Vantrel"
    }

    Component.onCompleted: greetingTimer.start()
    Timer {
        id: greetingTimer
        interval: 300
        onTriggered: {
            if (!area.keyboardVisible)
                area.showGreeting()
        }
    }
    onKeyboardVisibleChanged: {
        if (keyboardVisible)
            logoText = ""
        else if (!isFocused && viewModel.isNewThread)
            showGreeting()
    }
    Connections {
        target: area.viewModel
        function onIsNewThreadChanged() {
            if (!area.viewModel.isNewThread)
                area.logoText = ""
            else if (!area.keyboardVisible)
                area.showGreeting()
        }
    }

    Text {
        objectName: "logo"
        anchors.centerIn: parent
        visible: area.viewModel.isNewThread
        opacity: area.logoText.length > 0 ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: 250 }
        }
        text: area.logoText.length > 0 ? area.logoText : "Vantrel"
        textFormat: Text.PlainText
        color: Scheme.colors.appForeground
        font.pixelSize: 26
        font.weight: Font.DemiBold
        Accessible.ignored: true
    }
    BusyIndicator {
        objectName: "progress"
        anchors.centerIn: parent
        visible: running
        running: !area.viewModel.isNewThread && area.viewModel.isRefreshing && !area.viewModel.hasMessages
    }

    Loader {
        id: messages
        objectName: "messages"
        anchors.fill: parent
        // A new list for each conversation.
        property string conversationId: area.viewModel.conversationId
        onConversationIdChanged: {
            active = false
            active = true
        }
        sourceComponent: MessagesStandInView {
            viewModel: area.viewModel.messagesViewModel
            focusRequested: area.isFocused
            onFocusServed: area.focusServed()
        }
    }
}
