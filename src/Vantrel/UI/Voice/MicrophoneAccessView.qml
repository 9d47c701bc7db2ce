import QtQuick
import Vantrel

// The app's microphone question, the first time a dictation needs the microphone, and its microphone
// page, which shows whether the app may use the microphone and changes that. Both follow the access
// object. Closing the question by Escape answers no; a button closes it before it answers, so the
// closing's answer waits and finds the question answered.
Item {
    id: view

    required property MicrophoneAccess access

    AlertDialog {
        id: question
        objectName: "microphoneQuestion"
        readonly property bool wanted: view.access.asking
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: unanswered.start()
        heading: qsTr("Allow Vantrel to use the microphone?")
        message: qsTr("Vantrel uses the microphone while you dictate a message.")
        buttons: [
            { text: qsTr("Don't Allow"), role: "cancel", action: () => view.access.answer(false) },
            { text: qsTr("Allow"), action: () => view.access.answer(true) }
        ]
    }

    Timer {
        id: unanswered
        interval: 0
        onTriggered: view.access.answer(false)
    }

    AlertDialog {
        id: page
        objectName: "microphonePage"
        readonly property bool wanted: view.access.pageOpen
        onWantedChanged: wanted ? open() : close()
        onClosed: view.access.closePage()
        heading: qsTr("Microphone")
        message: view.access.allowed ? qsTr("Vantrel may use the microphone for dictation.")
                                     : qsTr("Vantrel may not use the microphone. Allow it to dictate messages.")
        buttons: [
            { text: qsTr("Done"), role: "cancel" },
            view.access.allowed ? { text: qsTr("Turn Off"), role: "destructive", action: () => view.access.setAllowed(false) }
                                : { text: qsTr("Allow"), action: () => view.access.setAllowed(true) }
        ]
    }
}
