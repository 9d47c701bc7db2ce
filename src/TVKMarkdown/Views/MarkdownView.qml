// A piece of content, Markdown or plain text, as a column of item views, one per item. The rows of
// the view model's items are reconciled in place, so an item view whose item only grows stays and is
// re-fed; margins, backgrounds and corners come from the options and each item view applies them.
pragma ComponentBehavior: Bound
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
    // The item views: count, itemAt(index), kindAt(index), isShown(index) and itemAdded(index, item).
    readonly property alias itemViews: itemViews

    // The part of the view the user sees, shownHeight down from shownTop in the view's coordinates,
    // when it lies in a list or a flickable that clips it: item views wholly outside leave the scene,
    // so the scene graph walks only what shows (a long reply in one list row). A height of 0: every
    // item view is in the scene.
    property alias shownTop: itemViews.shownTop
    property alias shownHeight: itemViews.shownHeight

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
        view: markdown
        textDelegate: Component { MarkdownTextItem {} }
        codeDelegate: Component { MarkdownCodeItem {} }
        tableDelegate: Component { MarkdownTableItem {} }
        imageDelegate: Component { MarkdownImageItem { onLoaded: markdown.contentWillResize() } }
    }
}
