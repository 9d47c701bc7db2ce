// The settings sheet: a navigation stack whose first screen lists the account, the app's
// preferences, the voice language, the staff Debug row, the maker's pages, the licences, the version
// and Sign out. The preferences are written through the model, which reports and stores them; the
// pages open in the browser through the link policy. The sheet closes itself when the model reports
// that nobody is signed in any more.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Styleguide
import Vantrel

Rectangle {
    id: sheet

    required property SettingsViewModel viewModel
    // Whether the sheet is on screen: each showing is reported and refreshes the user; each closing
    // returns the stack to the list, so the next showing starts there.
    property bool presented: true

    signal closeClicked()

    onPresentedChanged: {
        if (presented)
            viewModel?.appeared()
        else
            backToList()
    }
    Component.onCompleted: {
        if (presented)
            viewModel?.appeared()
    }

    // Leaves the list alone on the stack, at once. The animated push of a page moved the list a
    // width out of sight, and Qt 6.4's immediate pop does not move it back: the list is put in place.
    function backToList() {
        stack.pop(null, StackView.Immediate)
        if (stack.currentItem)
            stack.currentItem.x = 0
    }

    color: Scheme.colors.elevatedBackground
    clip: true

    Connections {
        target: sheet.viewModel
        function onIsLoggedInChanged() {
            if (!sheet.viewModel.isLoggedIn)
                sheet.closeClicked()
        }
    }

    StackView {
        id: stack
        objectName: "settingsStack"
        anchors.fill: parent
        // Nothing to list without a model (null when it could not be made).
        Component.onCompleted: {
            if (sheet.viewModel)
                stack.push(settingsPage, {}, StackView.Immediate)
        }
    }

    Component {
        id: settingsPage

        SettingsPage {
            id: page

            objectName: "settingsPage"
            title: "Settings"
            actionTitle: "Close"
            onActionClicked: sheet.closeClicked()

            function open(component: Component, properties: var) {
                stack.push(component, properties)
            }

            SettingsSection {
                header: "Account"

                SettingsRow {
                    objectName: "emailRow"
                    width: parent.width
                    enabled: false
                    imageName: "envelope"
                    title: "Email"
                    value: sheet.viewModel.emailText
                    isLoading: sheet.viewModel.isRefreshingUser
                }
                SettingsLinkRow {
                    objectName: "dataControlsRow"
                    width: parent.width
                    imageName: "gearshape"
                    title: "Data Controls"
                    onClicked: {
                        if (sheet.viewModel.dataControlsViewModel)
                            page.open(dataControlsPage, {})
                    }
                }
            }
            SettingsSection {
                header: "App"
                // Linux reports no haptics: the row and this footer show only where a device has them.
                footer: !sheet.viewModel.deviceSupportsHaptics ? ""
                    : sheet.viewModel.shouldConserveBattery
                        ? "Haptic feedback is currently disabled to conserve your device's battery."
                        : "Haptic feedback will be automatically disabled if your device is low on battery."

                SettingsPickerRow {
                    objectName: "colorSchemeRow"
                    width: parent.width
                    imageName: sheet.viewModel.colorSchemeIconName(Scheme.dark)
                    title: "Color scheme"
                    options: sheet.viewModel.colorSchemeNames
                    currentIndex: sheet.viewModel.preferredColorScheme
                    onChosen: index => sheet.viewModel.preferredColorScheme = index
                }
                SettingsToggleRow {
                    objectName: "hapticsRow"
                    width: parent.width
                    visible: sheet.viewModel.deviceSupportsHaptics
                    // Off and fixed while the device saves power; the stored choice returns after.
                    enabled: !sheet.viewModel.shouldConserveBattery
                    imageName: "water.waves"
                    title: "Haptic Feedback"
                    isOn: sheet.viewModel.hapticsEnabled && !sheet.viewModel.shouldConserveBattery
                    onTurned: on => sheet.viewModel.hapticsEnabled = on
                }
            }
            SettingsSection {
                objectName: "chatSection"
                visible: sheet.viewModel.canDisplaySuggestions
                header: "Chat"

                SettingsToggleRow {
                    objectName: "suggestionsRow"
                    width: parent.width
                    imageName: "lightbulb.fill"
                    title: "Prompt Suggestions"
                    isOn: sheet.viewModel.suggestionsEnabled
                    onTurned: on => sheet.viewModel.suggestionsEnabled = on
                }
            }
            SettingsSection {
                objectName: "speechSection"
                // The remote switches are asked each time the list is made.
                visible: sheet.viewModel.offersLanguageSelection()
                header: "Speech"
                footer: "For best results, select the language you mainly speak. If it’s not listed, it may still be supported via auto-detection."

                SettingsPickerRow {
                    objectName: "languageRow"
                    width: parent.width
                    imageName: "waveform"
                    title: "Main Language"
                    options: sheet.viewModel.languageNames
                    currentIndex: sheet.viewModel.languageIndex
                    onChosen: index => sheet.viewModel.languageIndex = index
                }
            }
            SettingsSection {
                objectName: "debugSection"
                visible: sheet.viewModel.showsDebugInfo
                header: "Debug"

                SettingsLinkRow {
                    objectName: "debugRow"
                    width: parent.width
                    imageName: "sailboat"
                    title: "Debug Settings"
                    onClicked: page.open(debugPage, {})
                }
            }
            SettingsSection {
                header: "About"

                SettingsLinkRow {
                    objectName: "helpCenterRow"
                    width: parent.width
                    imageName: "questionmark.circle.fill"
                    title: "Help Center"
                    onClicked: sheet.viewModel.openPage(sheet.viewModel.helpCenterURL)
                }
                SettingsLinkRow {
                    objectName: "termsRow"
                    width: parent.width
                    imageName: "newspaper"
                    title: "Terms of Use"
                    onClicked: sheet.viewModel.openPage(sheet.viewModel.termsOfUseURL)
                }
                SettingsLinkRow {
                    objectName: "privacyRow"
                    width: parent.width
                    imageName: "lock"
                    title: "Privacy Policy"
                    onClicked: sheet.viewModel.openPage(sheet.viewModel.privacyPolicyURL)
                }
                SettingsLinkRow {
                    objectName: "licensesRow"
                    width: parent.width
                    imageName: "book.closed.fill"
                    title: "Licenses"
                    onClicked: page.open(licensesPage, {})
                }
                SettingsRow {
                    objectName: "versionRow"
                    width: parent.width
                    enabled: false
                    imageName: "circle.fill"
                    title: "Vantrel for iOS"
                    value: sheet.viewModel.versionText
                }
            }
            SettingsSection {
                SettingsRow {
                    objectName: "signOutRow"
                    width: parent.width
                    imageName: "rectangle.portrait.and.arrow.right"
                    title: "Sign out"
                    titleColor: Scheme.colors.systemRed
                    onClicked: sheet.viewModel.logout()
                }
            }
        }
    }
    Component {
        id: debugPage
        DebugView {
            viewModel: sheet.viewModel.makeDebugViewModel(this)
        }
    }
    Component {
        id: dataControlsPage
        DataControlsView {
            viewModel: sheet.viewModel.dataControlsViewModel
        }
    }
    Component {
        id: licensesPage
        LicensesView {}
    }
}
