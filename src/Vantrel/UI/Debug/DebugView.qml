// The staff debug screen: the ids with their Copy actions and the refresh token's, the backend
// environment, the experimental interface, the icon picker and the flag overrides, and the
// triggers of the made-up sunset and outage states. It opens its two screens on the navigation
// stack it is on.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Styleguide
import Vantrel

SettingsPage {
    id: page

    required property DebugViewModel viewModel
    // Made with the screen's content, as the flag screen shows the flags as they were then; null when
    // it cannot be made (or this screen's own model could not), and the flag screen then stays shut.
    readonly property FeatureFlagViewModel featureFlags: {
        if (viewModel)
            return viewModel.makeFeatureFlagViewModel(page)
        return null
    }

    title: "Debug Settings"

    function open(component: Component, model: QtObject) {
        if (page.StackView.view && model)
            page.StackView.view.push(component, {viewModel: model})
    }

    // An id with a Copy action in its context menu (a right click or a long press).
    component IdRow: SettingsRow {
        id: idRow

        required property int which

        onContextMenuRequested: copyMenu.popup(idRow, idRow.width - copyMenu.width, idRow.height)

        Menu {
            id: copyMenu

            MenuItem {
                objectName: "copyAction"
                text: "Copy"
                contentItem: Row {
                    spacing: 8
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "doc.on.doc"
                        size: 15
                        color: Scheme.colors.label
                    }
                    Text {
                        text: "Copy"
                        textFormat: Text.PlainText
                        color: Scheme.colors.label
                        font.pixelSize: Typography.body
                    }
                }
                onTriggered: page.viewModel.copyId(idRow.which)
            }
        }
    }

    SettingsSection {
        header: "User Info"

        IdRow {
            objectName: "userIdRow"
            width: parent.width
            title: "User ID"
            value: page.viewModel?.userIdText ?? ""
            which: DebugViewModel.User
        }
        IdRow {
            objectName: "auth0IdRow"
            width: parent.width
            title: "Auth0 ID"
            value: page.viewModel?.auth0IdText ?? ""
            which: DebugViewModel.Auth0
        }
        IdRow {
            objectName: "deviceIdRow"
            width: parent.width
            title: "Device ID"
            value: page.viewModel?.deviceIdText ?? ""
            which: DebugViewModel.Device
        }
        SettingsRow {
            objectName: "copyRefreshTokenRow"
            width: parent.width
            title: "Copy Refresh Token"
            titleColor: Scheme.colors.accentColor
            onClicked: page.viewModel.copyRefreshToken()
        }
    }
    SettingsSection {
        header: "Environment"
        footer: "You <i>must</i> restart the app after changing the target environment."
        footerFormat: Text.StyledText

        SettingsPickerRow {
            objectName: "environmentRow"
            width: parent.width
            title: "Environment"
            options: page.viewModel?.environmentNames ?? []
            currentIndex: page.viewModel?.backendEnvironment ?? -1
            onChosen: index => page.viewModel.backendEnvironment = index
        }
    }
    SettingsSection {
        header: "User interface"
        footer: "Restart app for changes to apply"

        SettingsToggleRow {
            objectName: "experimentalInterfaceRow"
            width: parent.width
            imageName: "heart.text.square"
            title: "Experimental UI"
            isOn: page.viewModel?.experimentalInterfaceEnabled ?? false
            onTurned: on => page.viewModel.experimentalInterfaceEnabled = on
        }
        SettingsLinkRow {
            objectName: "changeIconRow"
            width: parent.width
            imageName: "app.dashed"
            title: "Change icon"
            onClicked: {
                if (page.viewModel)
                    page.open(iconPicker, page.viewModel.makeIconPickerViewModel(page))
            }
        }
    }
    SettingsSection {
        header: "Feature Flags"

        SettingsLinkRow {
            objectName: "featureFlagsRow"
            width: parent.width
            imageName: "flag"
            title: "Feature Flags"
            onClicked: page.open(featureFlagView, page.featureFlags)
        }
    }
    SettingsSection {
        header: "Triggers"

        SettingsRow {
            objectName: "softSunsetRow"
            width: parent.width
            title: "Trigger Soft Sunset"
            titleColor: Scheme.colors.accentColor
            onClicked: page.viewModel.triggerSoftSunset()
        }
        SettingsRow {
            objectName: "hardSunsetRow"
            width: parent.width
            title: "Trigger Hard Sunset"
            titleColor: Scheme.colors.accentColor
            onClicked: page.viewModel.triggerHardSunset()
        }
        SettingsRow {
            objectName: "partialOutageRow"
            width: parent.width
            title: "Trigger Partial Failwhale"
            titleColor: Scheme.colors.accentColor
            onClicked: page.viewModel.triggerPartialOutage()
        }
        SettingsRow {
            objectName: "fullOutageRow"
            width: parent.width
            title: "Trigger Full Failwhale"
            titleColor: Scheme.colors.accentColor
            onClicked: page.viewModel.triggerFullOutage()
        }
    }

    Component {
        id: featureFlagView
        FeatureFlagView {}
    }
    Component {
        id: iconPicker
        IconPicker {}
    }
}
