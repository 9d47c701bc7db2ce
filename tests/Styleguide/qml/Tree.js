// Walking the item tree of a component under test: QML's children lists are no arrays.
.pragma library

function kids(item) {
    const list = []
    for (let i = 0; i < item.children.length; ++i)
        list.push(item.children[i])
    return list
}

// Every item below item (at any depth) whose objectName is name, in tree order.
function find(item, name) {
    let found = []
    for (const child of kids(item)) {
        if (child.objectName === name)
            found.push(child)
        found = found.concat(find(child, name))
    }
    return found
}
