import QtQuick
import Styleguide

// Shows its shape (a Shape, placed at this item's origin) only while it is in a window, made afresh
// each time it enters one. Qt 6.4's Shape remembers its scene-graph node by address: when the shape
// leaves the window (a menu or a sheet that closes) that node is freed, and back in a window the shape
// gets a new one. If the allocator hands out the same address, the shape takes the new node for the old,
// skips sizing its list of paths and writes past its end: the app crashed on a later opening of a menu.
// A shape made afresh has no old node to mistake.
// Every Shape of the app is shown through this. Two things of this Qt shape it: a Loader cannot make a
// component bound to its file, so a Repeater makes the shape; and the Repeater follows this item's
// window, which changes after this item's children have had theirs, so the new shape joins an item
// whose children are no longer being walked (made while they were, it would be counted into the
// window twice and never leave it).
// Under the software scene graph the shape is drawn through a layer. There Qt 6.4 hands a shape that
// lies wholly outside a clip (a row scrolled out of a sheet) an empty clip region, which the shape
// takes for none: it drew its symbol over whatever lay outside, and the pixels stayed until the
// screen was drawn again. A layer is an image, which the clip cuts like any other. It holds the
// pixels the window shows, or more while a picture is rendered at a larger scale (PictureScale).
// A shape in an item view (a list) goes without: the view culls the delegates outside it, so none of
// its shapes lies wholly outside its clip, and a new layer is drawn a frame late, which would show
// the rows of a list without their symbols for a frame after a jump.
Item {
    id: holder

    property alias shape: shapes.delegate

    function inItemView(): bool {
        for (let item = holder.parent; item; item = item.parent) {
            if ("cacheBuffer" in item)
                return true
        }
        return false
    }

    Repeater {
        id: shapes
        model: holder.Window.window ? 1 : 0
        onItemAdded: (index, shape) => {
            if (holder.GraphicsInfo.api !== GraphicsInfo.Software || holder.inItemView())
                return
            const pixels = Qt.binding(() => {
                const scale = Math.max(holder.Screen.devicePixelRatio, PictureScale.value)
                return Qt.size(Math.ceil(shape.width * scale), Math.ceil(shape.height * scale))
            })
            shape.layer.textureSize = pixels
            shape.layer.smooth = true
            shape.layer.enabled = true
        }
    }
}
