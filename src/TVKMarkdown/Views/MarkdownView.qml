// A piece of content, Markdown or plain text, as a column of item views, one per item. The rows of
// the view model's items are reconciled in place, so an item view whose item only grows stays and is
// re-fed; margins, backgrounds and corners come from the options and each item view applies them.
import QtQuick
import TVKMarkdown

Item {
    id: root

    property alias text: markdown.text
    property alias plainText: markdown.plainText
    property alias streaming: markdown.streaming
    property alias mostProminentOnly: markdown.mostProminentOnly
    property alias dark: markdown.dark
    readonly property MarkdownViewModel viewModel: markdown
    readonly property alias itemViews: itemViews

    // The part of the view the user sees, in the view's coordinates, when it lies in a list or a
    // flickable that clips it: item views wholly outside are not drawn, so the scene graph walks only
    // what shows (a long reply in one list row). Empty: every item view is drawn.
    property rect shownArea

    // An image item view has loaded its image and is about to change its height.
    signal contentWillResize()

    implicitHeight: column.implicitHeight

    MarkdownViewModel {
        id: markdown
        onContentWillResize: root.contentWillResize()
    }

    ShownItemViews {
        column: column
        area: root.shownArea
    }

    Column {
        id: column
        width: root.width
        spacing: markdown.interContentSpacing

        Repeater {
            id: itemViews
            model: markdown.items
            delegate: Item {
                id: slot
                required property string kind
                required property var itemData
                // Whether the item view lies in the shown area, marked by shownItemViews. One outside
                // leaves the scene, so the scene graph neither walks nor draws it, yet it stays made,
                // keeps its height and is still fed.
                property bool shown: false
                width: column.width
                height: loader.item ? loader.item.height : 0

                function place() {
                    if (loader.item)
                        loader.item.parent = shown ? loader : null
                }
                onShownChanged: place()

                Loader {
                    id: loader
                    width: parent.width
                    onLoaded: slot.place()
                    sourceComponent: slot.kind === "code" ? codeView
                                   : slot.kind === "table" ? tableView
                                   : slot.kind === "image" ? imageView : textView

                    Component {
                        id: textView
                        MarkdownTextItem {
                            view: markdown
                            itemData: slot.itemData
                        }
                    }
                    Component {
                        id: tableView
                        MarkdownTableItem {
                            view: markdown
                            itemData: slot.itemData
                        }
                    }
                    Component {
                        id: imageView
                        MarkdownImageItem {
                            view: markdown
                            itemData: slot.itemData
                            onLoaded: markdown.contentWillResize()
                        }
                    }
                    Component {
                        id: codeView
                        MarkdownCodeItem {
                            view: markdown
                            itemData: slot.itemData
                        }
                    }
                }
            }
        }
    }
}
