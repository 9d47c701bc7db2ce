import QtQuick
import Styleguide
import Vantrel

// Moderated rows and a failed request: a flagged reply with its orange notice, a blocked prompt with
// the notice in place of its text and the red notice, a reply still arriving, and the error row.
Rectangle {
    property var fixtures

    color: Scheme.colors.appBackground

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 40 }

        MessageRow {
            width: parent.width
            messageId: "a1"
            authorRole: "assistant"
            modelFamily: "qrm3_5"
            displayContent: "Here is the summary you asked for, with the passages that were quoted."
            isFlagged: true
        }
        MessageRow {
            width: parent.width
            messageId: "u2"
            authorRole: "user"
            displayContent: "Contents may violate our content policy"
            displayPlainText: true
            isBlocked: true
            isFlagged: true
        }
        MessageRow {
            width: parent.width
            messageId: "a3"
            authorRole: "assistant"
            modelFamily: "qrm4"
            displayContent: "The first part of the answer is\u2B24"
            isStreaming: true
        }
        ErrorRow {
            width: parent.width
            errorText: "Your most recent request failed. Please retry!"
        }
    }
}
