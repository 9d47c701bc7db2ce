import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Styleguide
import Vantrel

// The voice panel: while recording a circle that pulses with the level, the elapsed time and "Tap
// to stop recording" (a tap anywhere stops it); then the converting row, the result or the error
// with the buttons that recover from it, and a close button. In error-only mode (the app's banner
// shows the recording) it draws nothing but its alert. Everything follows the view model; the
// circle's scale is the view's own.
Item {
    id: panel

    // Null for a moment while the host lets go of the panel, before its place goes away.
    required property VeliskViewModel viewModel
    // In a wide window's popup the idle, converting, result and settings states take the
    // platform's tertiary colours instead of the assistant message's.
    property bool popup: false

    readonly property string panelState: viewModel?.stateName ?? ""
    readonly property bool errorState: panelState === "retryableError" || panelState === "error" || panelState === "settingsError"
    readonly property color foreground: panelState === "listening" || panelState === "retryableError" || panelState === "error"
                                        || panelState === "noInternet" ? Scheme.colors.textMessageUser
                                        : popup ? Scheme.colors.tertiaryLabel : Scheme.colors.textMessageBot
    readonly property color background: panelState === "listening" ? Scheme.colors.accentColor
                                        : panelState === "retryableError" || panelState === "error" || panelState === "noInternet"
                                          ? Scheme.colors.darkGray
                                        : popup ? Scheme.colors.tertiarySystemBackground : Scheme.colors.backgroundMessageBot
    // 0 until the first level arrives, which the view model holds from the start.
    property real circleScale: Math.min((viewModel?.throttledPower ?? 0) * 8 + 1, 2.5)

    implicitHeight: 240

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        visible: !(panel.viewModel?.showOnlyErrorUI ?? true)
        color: panel.background

        // The level circle, a third of the panel's height before scaling.
        Rectangle {
            objectName: "circle"
            visible: panel.panelState === "listening"
            width: parent.height / 3
            height: width
            radius: width / 2
            anchors.centerIn: parent
            color: Qt.rgba(1, 1, 1, 0.4)
            scale: panel.circleScale
            Behavior on scale { NumberAnimation { duration: 50; easing.type: Easing.OutQuad } }
        }

        // A tap anywhere finishes the recording (the view model ignores it in any other state).
        TapHandler {
            objectName: "finishTap"
            onTapped: panel.viewModel?.finishListening()
        }

        ColumnLayout {
            objectName: "stateContent"
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 8

            RowLayout {
                objectName: "stateRow"
                Layout.alignment: Qt.AlignHCenter
                spacing: 8

                ProgressIndicator {
                    objectName: "progress"
                    visible: panel.panelState === "transcribing"
                    color: panel.foreground
                }
                SymbolIcon {
                    objectName: "symbol"
                    visible: panel.panelState !== "transcribing"
                    size: Typography.title3
                    color: panel.foreground
                    name: panel.panelState === "listening" ? "stop.circle"
                          : panel.panelState === "done" ? "checkmark"
                          : panel.panelState === "noInternet" ? "wifi.slash"
                          : panel.errorState ? "exclamationmark.bubble.fill" : "mic"
                }
                Text {
                    objectName: "stateText"
                    // Room for the symbol and the margins.
                    Layout.maximumWidth: panel.width - 80
                    color: panel.foreground
                    font.pixelSize: Typography.body
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    maximumLineCount: panel.panelState === "transcribing" ? 3 : 10000
                    elide: Text.ElideRight
                    text: panel.panelState === "listening" ? "Tap to stop recording"
                          : panel.panelState === "transcribing" ? qsTr("Converting to text…")
                          : panel.panelState === "done" ? (panel.viewModel?.transcript ?? "")
                          : panel.panelState === "noInternet" ? "An internet connection is required"
                          : panel.errorState ? (panel.viewModel?.errorDescription ?? "") : "Tap to record"
                }
            }
            Button {
                objectName: "retryButton"
                Layout.alignment: Qt.AlignHCenter
                visible: panel.panelState === "retryableError"
                text: qsTr("Retry transcription")
                onClicked: panel.viewModel?.retryTranscription()
            }
            Button {
                objectName: "newRecordingButton"
                Layout.alignment: Qt.AlignHCenter
                visible: panel.panelState === "retryableError" || panel.panelState === "error"
                text: qsTr("Start new recording")
                onClicked: panel.viewModel?.startNewRecording()
            }
            Button {
                objectName: "openSettingsButton"
                Layout.alignment: Qt.AlignHCenter
                visible: panel.panelState === "settingsError"
                text: qsTr("Open Settings")
                onClicked: panel.viewModel?.openSettings()
            }
        }

        // The time at the top leading corner while recording, else the close button at the trailing one.
        Text {
            objectName: "timer"
            visible: panel.panelState === "listening"
            anchors { left: parent.left; top: parent.top; margins: 16 }
            color: panel.foreground
            font.pixelSize: Typography.callout
            font.bold: true
            text: panel.viewModel?.recordingTimestamp ?? ""
        }
        AbstractButton {
            objectName: "closeButton"
            visible: panel.panelState !== "listening"
            anchors { right: parent.right; top: parent.top }
            width: 44
            height: 44
            Accessible.name: qsTr("Cancel")
            contentItem: Item {
                SymbolIcon {
                    anchors.centerIn: parent
                    name: "xmark"
                    color: panel.foreground
                }
            }
            onClicked: panel.viewModel?.cancel()
        }
    }

    // Error-only mode: the alert, while the view model shows it.
    Dialog {
        id: alert
        objectName: "errorAlert"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(320, parent ? parent.width - 40 : 320)
        modal: true
        closePolicy: Popup.NoAutoClose
        // Opened and closed from the view model's flag, so that dismissing it keeps them in step.
        readonly property bool wanted: (panel.viewModel?.showOnlyErrorUI ?? false) && panel.viewModel.showError
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        title: qsTr("Failed to convert to text")
        onClosed: if (panel.viewModel) panel.viewModel.showError = false

        contentItem: Text {
            objectName: "alertMessage"
            text: panel.viewModel?.errorToShow ?? ""
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: Scheme.colors.label
        }
        footer: DialogButtonBox {
            Button {
                objectName: "alertRetry"
                text: qsTr("Retry")
                onClicked: {
                    alert.close()
                    panel.viewModel?.retryTranscription()
                }
            }
            Button {
                objectName: "alertClose"
                text: qsTr("Close")
                onClicked: {
                    alert.close()
                    panel.viewModel?.cancel()
                }
            }
        }
    }
}
