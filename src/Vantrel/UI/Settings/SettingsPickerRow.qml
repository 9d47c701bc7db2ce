// A settings row that picks one of a few options: it shows the current one as its value and lists
// them all in a menu, the current one checked.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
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
    Menu {
        id: menu
        objectName: "pickerMenu"

        Instantiator {
            model: row.options
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)

            MenuItem {
                required property string modelData
                required property int index
                text: modelData
                checkable: true
                checked: index === row.currentIndex
                onTriggered: row.chosen(index)
            }
        }
    }
}
