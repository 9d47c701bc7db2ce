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

    // The recovery buttons: the row's colour on a faint fill of it, so that they read on every
    // state's background.
    component BorderedButton: Button {
        id: button
        property color tint
        leftPadding: 14
        rightPadding: 14
        topPadding: 7
        bottomPadding: 7
        contentItem: Text {
            text: button.text
            textFormat: Text.PlainText
            color: button.tint
            font.pixelSize: Typography.body
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 8
            color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, button.down ? 0.3 : 0.15)
        }
    }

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

        // The level circle, a third of the panel's height times the level's scale. It grows by its size,
        // not by a scale transform: the software scene graph draws a rounded rectangle at its own size
        // and enlarges that picture, which gives the circle jagged edges.
        Rectangle {
            objectName: "circle"
            property real levelScale: panel.circleScale
            Behavior on levelScale { NumberAnimation { duration: 50; easing.type: Easing.OutQuad } }
            visible: panel.panelState === "listening"
            width: parent.height / 3 * levelScale
            height: width
            radius: width / 2
            anchors.centerIn: parent
            color: Qt.rgba(1, 1, 1, 0.4)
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
            BorderedButton {
                objectName: "retryButton"
                tint: panel.foreground
                Layout.alignment: Qt.AlignHCenter
                visible: panel.panelState === "retryableError"
                text: qsTr("Retry transcription")
                onClicked: panel.viewModel?.retryTranscription()
            }
            BorderedButton {
                objectName: "newRecordingButton"
                tint: panel.foreground
                Layout.alignment: Qt.AlignHCenter
                visible: panel.panelState === "retryableError" || panel.panelState === "error"
                text: qsTr("Start new recording")
                onClicked: panel.viewModel?.startNewRecording()
            }
            BorderedButton {
                objectName: "openSettingsButton"
                tint: panel.foreground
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
            textFormat: Text.PlainText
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

    // Error-only mode: the alert, while the view model shows it. Either button closes it, and any
    // way it closes clears the flag.
    AlertDialog {
        objectName: "errorAlert"
        parent: Overlay.overlay
        readonly property bool wanted: (panel.viewModel?.showOnlyErrorUI ?? false) && panel.viewModel.showError
        onWantedChanged: wanted ? open() : close()
        Component.onCompleted: if (wanted) open()
        onClosed: if (panel.viewModel) panel.viewModel.showError = false
        heading: qsTr("Failed to convert to text")
        message: panel.viewModel?.errorToShow ?? ""
        buttons: [
            { text: qsTr("Retry"), action: () => panel.viewModel?.retryTranscription() },
            { text: qsTr("Close"), action: () => panel.viewModel?.cancel() }
        ]
    }
}
