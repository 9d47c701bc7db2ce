// The data controls: the chat-history switch with its note and "Learn more" link, clearing every
// chat, the export by e-mail and the account's deletion, each destructive step confirmed first. The
// model's statuses open the outcome alerts, but only the changes seen while this screen shows; the
// model is told whether it shows, since a deletion that succeeds unseen signs out at once.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Styleguide
import Vantrel

SettingsPage {
    id: page

    // A confirmation dialog, which the phone shows as an action sheet: a click outside it backs out
    // as Escape does, also where the dialog offers no Cancel. Alerts keep only their buttons.
    component ConfirmationDialog: AlertDialog {
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    }

    required property DataControlsViewModel viewModel

    // The alert's line, without a second full stop when the message ends with one.
    function clearErrorMessage(): string {
        if (viewModel.localCopiesRemain)
            return viewModel.clearConversationsErrorMessage
        if (!viewModel.hasClearConversationsError)
            return "Encountered an unknown error.\nPlease try again."
        const message = viewModel.clearConversationsErrorMessage
        return "Encountered an error: " + message + (message.endsWith(".") ? "" : ".") + "\nPlease try again."
    }

    title: "Data Controls"
    Component.onCompleted: {
        viewModel.appeared()
        viewModel.setScreenShown(visible)
    }
    Component.onDestruction: viewModel.setScreenShown(false)
    onVisibleChanged: viewModel.setScreenShown(visible)

    Connections {
        target: page.viewModel
        function onDataExportStatusChanged() {
            if (page.viewModel.dataExportStatus === "exported")
                exportSuccess.open()
            else if (page.viewModel.dataExportStatus === "failed")
                exportFailure.open()
        }
        function onAccountDeletionStatusChanged() {
            if (page.viewModel.accountDeletionStatus === "deleted")
                deletionSuccess.open()
            else if (page.viewModel.accountDeletionStatus === "failed")
                deletionFailure.open()
        }
        function onShowsClearConversationsErrorChanged() {
            if (page.viewModel.showsClearConversationsError)
                clearError.open()
        }
    }

    SettingsSection {
        footer: page.viewModel.historyFooter
        footerFormat: Text.StyledText
        onFooterLinkActivated: link => page.viewModel.openPage(link)

        SettingsToggleRow {
            objectName: "historyRow"
            width: parent.width
            title: "Chat History & Training"
            isOn: page.viewModel.historyEnabled
            onTurned: on => page.viewModel.historyEnabled = on
        }
    }
    SettingsSection {
        SettingsRow {
            objectName: "clearRow"
            width: parent.width
            title: "Clear chat history"
            titleColor: Scheme.colors.systemRed
            onClicked: clearConfirmation.open()
        }
    }
    SettingsSection {
        SettingsRow {
            objectName: "exportRow"
            width: parent.width
            title: "Export Data"
            isLoading: page.viewModel.dataExportStatus === "exporting"
            enabled: !isLoading
            onClicked: exportConfirmation.open()
        }
        SettingsRow {
            objectName: "deleteRow"
            width: parent.width
            title: "Delete Account"
            titleColor: Scheme.colors.systemRed
            isLoading: page.viewModel.accountDeletionStatus === "deleting"
            enabled: !isLoading
            onClicked: deletionConfirmation.open()
        }
    }

    ConfirmationDialog {
        id: clearConfirmation
        objectName: "clearConfirmation"
        parent: T.Overlay.overlay
        heading: "Clear chat history"
        message: "All your chats will be cleared from history. This cannot be undone."
        buttons: [{text: "Cancel", role: "cancel"},
                  {text: "Confirm", role: "destructive", action: () => page.viewModel.startClearConversations()}]
    }
    AlertDialog {
        id: clearError
        objectName: "clearError"
        parent: T.Overlay.overlay
        heading: "Unable to clear chats"
        message: page.clearErrorMessage()
        // Copies left on this device are removed again on request; nothing is asked of the backend.
        buttons: page.viewModel.localCopiesRemain
                 ? [{text: "OK"}, {text: "Try Again", action: () => page.viewModel.retryLocalReset()}]
                 : [{text: "OK"}]
        onClosed: page.viewModel.showsClearConversationsError = false
    }
    ConfirmationDialog {
        id: exportConfirmation
        objectName: "exportConfirmation"
        parent: T.Overlay.overlay
        heading: "Export Data"
        message: "Your account details and conversations will be included in the export.\n\nThe data will be sent to your registered email in a downloadable file.\n\nProcessing may take some time. You'll be notified when it's ready."
        buttons: [{text: "Confirm Export", action: () => page.viewModel.exportData()}]
    }
    AlertDialog {
        id: exportSuccess
        objectName: "exportSuccess"
        parent: T.Overlay.overlay
        heading: "Successfully exported data. You should receive an email shortly with your data."
        buttons: [{text: "OK", role: "cancel"}]
    }
    AlertDialog {
        id: exportFailure
        objectName: "exportFailure"
        parent: T.Overlay.overlay
        heading: "We were unable to process your export at this time. Please try again later."
        buttons: [{text: "OK", role: "cancel"}]
    }
    ConfirmationDialog {
        id: deletionConfirmation
        objectName: "deletionConfirmation"
        parent: T.Overlay.overlay
        heading: "Are you sure?"
        message: "Deleting your account is permanent and cannot be undone. All your data, including profile, conversations, and API usage, will be removed.\n\nYou cannot reuse the same email or phone number for a new account.\n\nIf you've been using Vantrel with the API, this access will also be deleted."
        buttons: [{text: "Delete Account", role: "destructive", action: () => page.viewModel.deleteAccount()}]
    }
    AlertDialog {
        id: deletionSuccess
        objectName: "deletionSuccess"
        parent: T.Overlay.overlay
        // Left only by signing out: the account is gone.
        closePolicy: Popup.NoAutoClose
        heading: "Your account has been queued for deletion."
        buttons: [{text: "Sign Out", role: "cancel", action: () => page.viewModel.logout()}]
    }
    AlertDialog {
        id: deletionFailure
        objectName: "deletionFailure"
        parent: T.Overlay.overlay
        heading: "There was an error with your account deletion. Please try again. If the problem continues, please visit us at "
            + page.viewModel.helpCenterHost + "."
        buttons: [{text: "OK", role: "cancel"},
                  {text: "Help", action: () => page.viewModel.openPage(page.viewModel.helpCenterHome)}]
    }
}
