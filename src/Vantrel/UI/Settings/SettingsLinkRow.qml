// A settings row that opens another screen: a chevron at its end.
import QtQuick
import Styleguide

SettingsRow {
    id: row

    Accessible.role: Accessible.Link

    SymbolIcon {
        name: "chevron.right"
        size: 13
        color: Scheme.colors.systemGray
    }
}
