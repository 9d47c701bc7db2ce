// The menu of the main screen, in three sections: the thread's (only while the conversation is no
// longer new: a "title • model" header, Rename, Delete), navigation (History, Settings) and New chat.
import QtQuick
import QtQuick.Controls.Basic
import Styleguide
import Vantrel

StyledMenu {
    id: menu

    required property ConversationRootViewModel viewModel

    signal renameChosen()
    signal deleteChosen()
    signal historyChosen()
    signal settingsChosen()

    minimumWidth: 260
    // Every item laid out as the menu shows, before it counts as opened, whatever the window's
    // frames: a layout otherwise waits for the next frame, so the menu opened 25 px tall and grew
    // a frame later, and a click meanwhile fell outside it. Not earlier: a column skips the items
    // of a menu that is not yet visible.
    onVisibleChanged: {
        if (visible)
            // The style makes the menu's content a ListView; qmllint knows it only as an item.
            contentItem.forceLayout() // qmllint disable type
    }
    contentItem: Column {
        Repeater {
            model: menu.contentModel
        }
    }

    MenuItem {
        objectName: "threadHeader"
        visible: menu.viewModel.allowsThreadActions
        height: visible ? implicitHeight : 0
        enabled: false
        // The header elides within the entries' width instead of widening the menu.
        implicitWidth: 0
        contentItem: Text {
            text: menu.viewModel.menuHeader
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Scheme.colors.secondaryLabel
            font.pixelSize: Typography.footnote
        }
        background: Item {}
    }
    StyledMenuItem {
        objectName: "renameItem"
        visible: menu.viewModel.allowsThreadActions
        // The menu's keys pass over disabled entries only, hidden or not.
        enabled: visible
        text: "Rename"
        symbol: "pencil"
        onTriggered: menu.renameChosen()
    }
    StyledMenuItem {
        objectName: "deleteItem"
        visible: menu.viewModel.allowsThreadActions
        // The menu's keys pass over disabled entries only, hidden or not.
        enabled: visible
        text: "Delete"
        symbol: "trash"
        destructive: true
        onTriggered: menu.deleteChosen()
    }
    MenuSeparator {
        visible: menu.viewModel.allowsThreadActions
        height: visible ? implicitHeight : 0
        contentItem: Rectangle {
            implicitHeight: 1
            color: Scheme.colors.inputMessageBorder
        }
    }
    StyledMenuItem {
        objectName: "historyItem"
        text: "History"
        symbol: "clock"
        onTriggered: menu.historyChosen()
    }
    StyledMenuItem {
        objectName: "settingsItem"
        text: "Settings"
        symbol: "gearshape.fill"
        onTriggered: menu.settingsChosen()
    }
    MenuSeparator {
        contentItem: Rectangle {
            implicitHeight: 1
            color: Scheme.colors.inputMessageBorder
        }
    }
    StyledMenuItem {
        objectName: "newChatItem"
        text: "New chat"
        glyph: "+"
        onTriggered: menu.viewModel.newChatChosen()
    }
}
