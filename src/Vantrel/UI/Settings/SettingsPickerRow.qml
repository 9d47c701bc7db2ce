// A settings row that picks one of a few options: it shows the current one as its value and lists
// them all in the app's menu, the current one checked.
pragma ComponentBehavior: Bound
import QtQuick
import Styleguide

SettingsRow {
    id: row

    property var options: []
    property int currentIndex: -1

    // The user chose the option at index; the owner stores it and sets currentIndex.
    signal chosen(int index)

    value: currentIndex >= 0 && currentIndex < options.length ? options[currentIndex] : ""
    Accessible.role: Accessible.ComboBox
    onClicked: menu.popup(row, row.width - menu.width, row.height)

    SymbolIcon {
        name: "chevron.right"
        rotation: 90
        size: 13
        color: Scheme.colors.systemGray
    }
    StyledMenu {
        id: menu
        objectName: "pickerMenu"
        // A long list (the languages) fills the window's height and scrolls; it stops short of
        // the window's edges.
        margins: 8

        Instantiator {
            model: row.options
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)

            StyledMenuItem {
                required property string modelData
                required property int index
                text: modelData
                // Not checkable: a tap would toggle the entry, and choosing the current option
                // again would uncheck it. currentIndex alone says which option is chosen.
                checked: index === row.currentIndex
                symbol: checked ? "checkmark" : ""
                Accessible.checkable: true
                Accessible.checked: checked
                onTriggered: row.chosen(index)
            }
        }
    }
}
