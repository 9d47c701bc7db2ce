// A settings row with a switch at its end; a click anywhere on the row turns it.
import QtQuick
import QtQuick.Controls.Basic
import Styleguide

SettingsRow {
    id: row

    property bool isOn: false

    // The user turned the switch; the owner stores the value and sets isOn.
    signal turned(bool on)

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: row.isOn
    onClicked: row.turned(!row.isOn)

    Switch {
        objectName: "switch"
        checked: row.isOn
        focusPolicy: Qt.NoFocus
        // On shows green, as the platform's switches do; the default dark grey is hard to tell from
        // off in the dark scheme.
        palette.dark: Scheme.colors.systemGreen
        Accessible.ignored: true
        onToggled: {
            const on = checked
            checked = Qt.binding(() => row.isOn)
            row.turned(on)
        }
    }
}
