// The feature-flag override screen: a switch per local and remote flag showing the value the app
// uses, the names of overridden flags in semibold, and Reset, which removes every override.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Styleguide
import Vantrel

SettingsPage {
    id: page

    required property FeatureFlagViewModel viewModel

    title: "Feature Flags"
    actionTitle: "Reset"
    onActionClicked: page.viewModel.resetOverrides()

    // One flag: its name, in semibold while an override is stored, and its switch. The switch reads
    // the value again whenever the rows are rebuilt.
    component FlagRow: SettingsToggleRow {
        id: flagRow

        required property var modelData

        objectName: "flag_" + modelData.id
        width: parent ? parent.width : 0
        title: modelData.id
        titleWeight: modelData.hasLocalOverride ? Font.DemiBold : Font.Normal
        isOn: page.viewModel.isEnabled(modelData.remote, modelData.id)
        onTurned: on => page.viewModel.setEnabled(on, flagRow.modelData.remote, flagRow.modelData.id)
    }

    SettingsSection {
        header: "Local Feature Flags"

        Repeater {
            model: page.viewModel.localFlags
            delegate: FlagRow {}
        }
    }
    SettingsSection {
        header: "Remote Feature Flags"

        Repeater {
            model: page.viewModel.remoteFlags
            delegate: FlagRow {}
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.margins: 16
        spacing: 4

        Text {
            Layout.fillWidth: true
            // The app's own constant; its emphasis is the only markup it carries.
            text: "Some settings requires app <b>restart</b> to take effect"
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Scheme.colors.systemRed
            font.pixelSize: Typography.footnote
        }
        Text {
            Layout.fillWidth: true
            // The app's own constant, as above.
            text: "Items in <b>bold</b> are local overrides."
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Scheme.colors.secondaryLabel
            font.pixelSize: Typography.footnote
        }
    }
}
