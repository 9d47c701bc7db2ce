#include "TVKMarkdown/Views/ItemViewColumn.h"

#include "TVKMarkdown/MarkdownLog.h"

#include <QQmlEngine>

#include <algorithm>

namespace TVKMarkdown {

namespace {

// Far enough to the side that no window reaches it.
constexpr qreal kWaitingX = -1e7;

} // namespace

ItemViewColumn::ItemViewColumn(QQuickItem *parent)
    : QQuickItem(parent)
    , waiting_(std::make_unique<QQuickItem>()) {
    waiting_->setX(kWaitingX);
}

ItemViewColumn::~ItemViewColumn() {
    // Before the column's own parts go: the slots' bindings read it.
    for (QQuickItem *slot : std::exchange(slots_, {})) {
        disconnect(slot, nullptr, this, nullptr);
        delete slot;
    }
}

void ItemViewColumn::componentComplete() {
    QQuickItem::componentComplete();
    rebuild();
}

void ItemViewColumn::setModel(QAbstractItemModel *model) {
    if (model == model_)
        return;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        connect(model_, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { insertSlots(first, last); });
        connect(model_, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) { removeSlots(first, last); });
        connect(model_, &QAbstractItemModel::dataChanged, this, &ItemViewColumn::refeed);
        connect(model_, &QAbstractItemModel::modelReset, this, &ItemViewColumn::rebuild);
    }
    emit modelChanged();
    rebuild();
}

void ItemViewColumn::setDelegate(QQmlComponent *delegate) {
    if (delegate == delegate_)
        return;
    delegate_ = delegate;
    emit delegateChanged();
    rebuild();
}

void ItemViewColumn::setSpacing(qreal spacing) {
    if (qFuzzyCompare(spacing, spacing_))
        return;
    spacing_ = spacing;
    emit spacingChanged();
    placeFrom(0);
}

void ItemViewColumn::setShownArea(const QRectF &area) {
    if (area == area_)
        return;
    area_ = area;
    emit shownAreaChanged();
    updateShown();
}

QQuickItem *ItemViewColumn::itemAt(int index) const {
    return index >= 0 && index < slots_.size() ? slots_.at(index) : nullptr;
}

bool ItemViewColumn::isShown(int index) const {
    const QQuickItem *slot = itemAt(index);
    return slot && slot->parentItem() == this;
}

void ItemViewColumn::rebuild() {
    if (!isComponentComplete())
        return;
    if (!slots_.isEmpty())
        removeSlots(0, int(slots_.size()) - 1);
    if (model_ && delegate_ && model_->rowCount() > 0)
        insertSlots(0, model_->rowCount() - 1);
}

QQuickItem *ItemViewColumn::makeSlot(int row) {
    QObject *made = delegate_->beginCreate(delegate_->creationContext());
    if (made) {
        // Only the roles the delegate asks for: each one set costs a script value.
        QVariantMap properties;
        const QModelIndex index = model_->index(row, 0);
        const QHash<int, QByteArray> roles = model_->roleNames();
        for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
            if (made->metaObject()->indexOfProperty(it.value().constData()) >= 0)
                properties.insert(QString::fromUtf8(it.value()), model_->data(index, it.key()));
        }
        if (made->metaObject()->indexOfProperty("index") >= 0)
            properties.insert(QStringLiteral("index"), row);
        delegate_->setInitialProperties(made, properties);
        delegate_->completeCreate();
        if (delegate_->isError()) {
            delete made;
            made = nullptr;
        }
    }
    auto *slot = qobject_cast<QQuickItem *>(made);
    if (!slot) {
        // Only a broken delegate gets here; an empty slot keeps the rows and slots in step.
        markdownLog().error(QStringLiteral("Item view not made: %1").arg(delegate_->errorString()));
        delete made;
        slot = new QQuickItem;
    }
    QQmlEngine::setObjectOwnership(slot, QQmlEngine::CppOwnership);
    slot->setParent(this);
    slot->setParentItem(waiting_.get());
    connect(slot, &QQuickItem::heightChanged, this, [this, slot] { slotResized(slot); });
    return slot;
}

void ItemViewColumn::insertSlots(int first, int last) {
    if (!model_ || !delegate_ || !isComponentComplete())
        return;
    for (int row = first; row <= last; ++row)
        slots_.insert(row, makeSlot(row));
    renumberFrom(last + 1);
    placeFrom(first);
    emit countChanged();
    for (int row = first; row <= last; ++row)
        emit itemAdded(row, slots_.at(row));
}

void ItemViewColumn::removeSlots(int first, int last) {
    if (first >= slots_.size())
        return;
    last = std::min(last, int(slots_.size()) - 1);
    const QList<QQuickItem *> removed = slots_.mid(first, last - first + 1);
    slots_.remove(first, last - first + 1);
    for (qsizetype i = 0; i < removed.size(); ++i) {
        QQuickItem *slot = removed.at(i);
        disconnect(slot, nullptr, this, nullptr);
        slot->setParentItem(nullptr);
        emit itemRemoved(first + int(i), slot);
        slot->deleteLater();
    }
    renumberFrom(first);
    placeFrom(first);
    emit countChanged();
}

void ItemViewColumn::renumberFrom(qsizetype first) {
    for (qsizetype row = first; row < slots_.size(); ++row) {
        QQuickItem *slot = slots_.at(row);
        if (slot->metaObject()->indexOfProperty("index") >= 0)
            slot->setProperty("index", int(row));
    }
}

void ItemViewColumn::refeed(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                            const QList<int> &roles) {
    const QHash<int, QByteArray> names = model_->roleNames();
    for (int row = topLeft.row(); row <= bottomRight.row() && row < slots_.size(); ++row) {
        const QModelIndex index = model_->index(row, 0);
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            QQuickItem *slot = slots_.at(row);
            if ((roles.isEmpty() || roles.contains(it.key())) &&
                slot->metaObject()->indexOfProperty(it.value().constData()) >= 0)
                slot->setProperty(it.value().constData(), model_->data(index, it.key()));
        }
    }
}

void ItemViewColumn::slotResized(QQuickItem *slot) {
    // The growing slot is nearly always the last: look from the end.
    const auto it = std::find(slots_.crbegin(), slots_.crend(), slot);
    if (it != slots_.crend())
        placeFrom(slots_.crend() - it);
}

void ItemViewColumn::placeFrom(qsizetype first) {
    qreal y = 0;
    if (first > 0 && first <= slots_.size()) {
        const QQuickItem *before = slots_.at(first - 1);
        y = before->y() + before->height() + spacing_;
    }
    for (qsizetype i = first; i < slots_.size(); ++i) {
        slots_.at(i)->setY(y);
        y += slots_.at(i)->height() + spacing_;
    }
    if (!slots_.isEmpty()) {
        const QQuickItem *lastSlot = slots_.last();
        setImplicitHeight(lastSlot->y() + lastSlot->height());
    } else {
        setImplicitHeight(0);
    }
    updateShown();
}

void ItemViewColumn::updateShown() {
    auto first = slots_.cbegin(), last = slots_.cend();
    if (area_.height() > 0) {
        const qreal top = area_.top(), bottom = area_.bottom();
        first = std::partition_point(slots_.cbegin(), slots_.cend(), [top](const QQuickItem *slot) {
            return slot->y() + slot->height() <= top;
        });
        last = std::partition_point(first, slots_.cend(),
                                    [bottom](const QQuickItem *slot) { return slot->y() < bottom; });
    }
    // Those that leave, then those that come: only the slots in the scene are looked at.
    const bool everyOne = area_.height() <= 0;
    const QList<QQuickItem *> inScene = childItems();
    for (QQuickItem *slot : inScene) {
        const bool shown =
            everyOne || (slot->y() + slot->height() > area_.top() && slot->y() < area_.bottom());
        if (!shown && slot->parent() == this)
            slot->setParentItem(waiting_.get());
    }
    for (auto it = first; it != last; ++it) {
        if ((*it)->parentItem() != this)
            (*it)->setParentItem(this);
    }
}

} // namespace TVKMarkdown
