#include "TVKMarkdown/Views/ShownItemViews.h"

#include <QMetaProperty>

#include <algorithm>

namespace TVKMarkdown {

ShownItemViews::ShownItemViews(QObject *parent)
    : QObject(parent) {}

void ShownItemViews::setColumn(QQuickItem *column) {
    if (column == column_)
        return;
    if (column_)
        disconnect(column_, nullptr, this, nullptr);
    column_ = column;
    shown_.clear();
    if (column_)
        connect(column_, &QQuickItem::childrenChanged, this, &ShownItemViews::watchSlots);
    emit columnChanged();
    watchSlots();
}

void ShownItemViews::watchSlots() {
    if (!column_)
        return;
    // A slot that grows or shrinks moves those after it, and a new one is placed after it is added.
    for (QQuickItem *child : column_->childItems()) {
        connect(child, &QQuickItem::yChanged, this, &ShownItemViews::slotMoved, Qt::UniqueConnection);
        connect(child, &QQuickItem::heightChanged, this, &ShownItemViews::slotMoved, Qt::UniqueConnection);
    }
    update();
}

void ShownItemViews::slotMoved() {
    // Without an area every slot is shown wherever it lies.
    if (area_.height() > 0)
        update();
}

void ShownItemViews::setArea(const QRectF &area) {
    if (area == area_)
        return;
    area_ = area;
    emit areaChanged();
    update();
}

namespace {

// The `shown` property of a slot; none for a child that is no slot. Every slot is of one QML type:
// the property is looked up again only for another type.
QMetaProperty shownProperty(const QQuickItem *child) {
    static const QMetaObject *type = nullptr;
    static int index = -1;
    const QMetaObject *meta = child->metaObject();
    if (meta != type) {
        type = meta;
        index = meta->indexOfProperty("shown");
    }
    return index < 0 ? QMetaProperty() : meta->property(index);
}

void mark(QQuickItem *slot, bool shown) {
    const QMetaProperty property = shownProperty(slot);
    if (property.isValid() && property.read(slot).toBool() != shown)
        property.write(slot, shown);
}

} // namespace

void ShownItemViews::update() {
    if (!column_)
        return;
    // The slots, in the order the column places them; the repeater stands before or after them.
    const QList<QQuickItem *> children = column_->childItems();
    auto begin = children.begin(), end = children.end();
    while (begin != end && !shownProperty(*begin).isValid())
        ++begin;
    while (begin != end && !shownProperty(*(end - 1)).isValid())
        --end;
    QList<QPointer<QQuickItem>> shown;
    if (area_.height() <= 0) {
        for (auto it = begin; it != end; ++it)
            shown.append(*it);
    } else {
        const qreal top = area_.top(), bottom = area_.bottom();
        auto first = std::partition_point(
            begin, end, [top](QQuickItem *slot) { return slot->y() + slot->height() <= top; });
        for (auto it = first; it != end && (*it)->y() < bottom; ++it)
            shown.append(*it);
    }
    for (const QPointer<QQuickItem> &slot : std::as_const(shown))
        mark(slot, true);
    for (const QPointer<QQuickItem> &slot : std::as_const(shown_))
        if (slot && slot->parentItem() == column_ && !shown.contains(slot))
            mark(slot, false);
    shown_ = std::move(shown);
}

} // namespace TVKMarkdown
