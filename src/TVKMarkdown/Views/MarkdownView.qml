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
    // The slots of the item views: count, itemAt(index) (its loader's item is the item view),
    // isShown(index) and itemAdded(index, item).
    readonly property alias itemViews: itemViews

    // The part of the view the user sees, in the view's coordinates, when it lies in a list or a
    // flickable that clips it: item views wholly outside leave the scene, so the scene graph walks
    // only what shows (a long reply in one list row). Empty: every item view is in the scene.
    property alias shownArea: itemViews.shownArea

    // An image item view has loaded its image and is about to change its height.
    signal contentWillResize()

    implicitHeight: itemViews.implicitHeight

    MarkdownViewModel {
        id: markdown
        onContentWillResize: root.contentWillResize()
    }

    ItemViewColumn {
        id: itemViews
        width: root.width
        spacing: markdown.interContentSpacing
        model: markdown.items
        delegate: Item {
            id: slot
            required property string kind
            required property int index
            width: itemViews.width
            height: loader.item ? loader.item.height : 0

            MarkdownItemSource {
                id: itemSource
                model: markdown.items
                row: slot.index
            }

            Loader {
                id: loader
                width: parent.width
                sourceComponent: slot.kind === "code" ? codeView
                               : slot.kind === "table" ? tableView
                               : slot.kind === "image" ? imageView : textView

                Component {
                    id: textView
                    MarkdownTextItem {
                        view: markdown
                        source: itemSource
                    }
                }
                Component {
                    id: tableView
                    MarkdownTableItem {
                        view: markdown
                        source: itemSource
                    }
                }
                Component {
                    id: imageView
                    MarkdownImageItem {
                        view: markdown
                        source: itemSource
                        onLoaded: markdown.contentWillResize()
                    }
                }
                Component {
                    id: codeView
                    MarkdownCodeItem {
                        view: markdown
                        source: itemSource
                    }
                }
            }
        }
    }
}
