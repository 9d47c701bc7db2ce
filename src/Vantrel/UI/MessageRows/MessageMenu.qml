// A message's menu, made when a press-and-hold or a right click asks for it and destroyed when it
// closes: the actions the host offers for the message at that moment, in menu order, each with its
// symbol. Choosing one hands its number back to the host with no code block.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Styleguide

StyledMenu {
    id: menu
    objectName: "messageMenu"

    // [{action, title, symbol}] as the messages view model's menuEntries gives them.
    property var entries: []
    signal chosen(int action)

    onClosed: destroy()

    Instantiator {
        model: menu.entries
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)

        delegate: StyledMenuItem {
            required property var modelData
            objectName: "menuEntry"
            text: modelData.title
            symbol: modelData.symbol
            onTriggered: menu.chosen(modelData.action)
        }
    }
}
