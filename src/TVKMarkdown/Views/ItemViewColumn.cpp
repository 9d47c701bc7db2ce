/*
 * Stacks item views and keeps alive those near the shown area, plus the last one. The model's
 * signals edit slots_, one entry per row, through insertSlots, removeSlots and refeed; live_ lists
 * the rows that have a view and must be shifted along with them. Later height changes of a view
 * arrive through viewResized. Where rows or heights changed, these paths end in placeFrom, which
 * first sums up the positions and then lets updateShown make, release and show views by them.
 * Views on their way out stay in the scene until updatePolish.
 */
#include "TVKMarkdown/Views/ItemViewColumn.h"

#include "TVKMarkdown/MarkdownLog.h"
#include "TVKMarkdown/Views/MarkdownItemSource.h"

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

// The slots are moved out first, so a binding that asks the column during the deletions finds no
// rows rather than a deleted view.
ItemViewColumn::~ItemViewColumn() {
    // Before the column's own parts go: the item views' bindings read it.
    for (const Slot &slot : std::exchange(slots_, {})) {
        if (slot.view) {
            disconnect(slot.view, nullptr, this, nullptr);
            delete slot.view;
        }
    }
}

void ItemViewColumn::componentComplete() {
    QQuickItem::componentComplete();
    rebuild();
}

void ItemViewColumn::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width()) {
        // Released rows keep their last height until they are made again at the new width.
        const qsizetype moved = withPlacingHeld([this, width = newGeometry.width()] {
            for (const qsizetype row : std::as_const(live_))
                slots_.at(row).view->setWidth(width);
        });
        // If rows 2 and 5 changed height, moved is 3: row 2 stays where it is and all rows after
        // it are placed in one pass.
        if (moved >= 0)
            placeFrom(moved);
    }
}

qsizetype ItemViewColumn::withPlacingHeld(const std::function<void()> &walk) {
    Q_ASSERT(!placingHeld_);
    placingHeld_ = true;
    walk();
    placingHeld_ = false;
    // Resets heldFrom_ as it is read, so the next walk starts with no change recorded.
    return std::exchange(heldFrom_, -1);
}

void ItemViewColumn::setModel(MarkdownItemsModel *model) {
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
    // Removing the old rows reads only the slots, so model_ may already be the new model or null
    // here.
    rebuild();
}

void ItemViewColumn::setView(QObject *view) {
    if (view == view_)
        return;
    view_ = view;
    emit viewChanged();
    // A view gets this object once, as an initial property when it is made, so a change means
    // making the views again.
    rebuild();
}

void ItemViewColumn::setDelegate(QPointer<QQmlComponent> &member, QQmlComponent *delegate) {
    if (delegate == member)
        return;
    member = delegate;
    emit delegatesChanged();
    rebuild();
}

// Reads the kind from the model, so the row must already exist there; the result is null when that
// kind has no delegate.
QQmlComponent *ItemViewColumn::delegateFor(int row) const {
    switch (itemKind(model_->items().at(row))) {
    case ItemKind::Text:
        return textDelegate_;
    case ItemKind::Table:
        return tableDelegate_;
    case ItemKind::Code:
        return codeDelegate_;
    case ItemKind::Image:
        return imageDelegate_;
    }
    Q_UNREACHABLE();
}

void ItemViewColumn::setSpacing(qreal spacing) {
    if (qFuzzyCompare(spacing, spacing_))
        return;
    spacing_ = spacing;
    emit spacingChanged();
    placeFrom(0);
}

void ItemViewColumn::setShownTop(qreal top) {
    if (top == shownTop_)
        return;
    shownTop_ = top;
    emit shownAreaChanged();
    updateShown();
}

// Going to 0 or less makes all released rows again, since rowsNearShown then returns the whole
// column.
void ItemViewColumn::setShownHeight(qreal height) {
    if (height == shownHeight_)
        return;
    shownHeight_ = height;
    emit shownAreaChanged();
    updateShown();
}

QQuickItem *ItemViewColumn::itemAt(int index) const {
    return index >= 0 && index < slots_.size() ? slots_.at(index).view : nullptr;
}

// Asks the model, not the view, so a released row still has its kind.
QString ItemViewColumn::kindAt(int index) const {
    return model_ && index >= 0 && index < slots_.size()
               ? model_->data(model_->index(index), MarkdownItemsModel::KindRole).toString()
               : QString();
}

bool ItemViewColumn::isShown(int index) const {
    const QQuickItem *view = itemAt(index);
    return view && view->parentItem() == this;
}

// Does nothing until the component is complete, so setting the model, view and delegates in QML
// costs one build, from componentComplete.
void ItemViewColumn::rebuild() {
    if (!isComponentComplete())
        return;
    if (!slots_.isEmpty())
        removeSlots(0, int(slots_.size()) - 1);
    if (model_ && model_->rowCount() > 0)
        insertSlots(0, model_->rowCount() - 1);
}

bool ItemViewColumn::makeView(qsizetype row) {
    Slot &slot = slots_[row];
    // Held here until the view takes it as a child; C++ ownership keeps the script engine's
    // garbage collector from deleting it.
    auto source = std::make_unique<MarkdownItemSource>(model_.get(), int(row));
    QQmlEngine::setObjectOwnership(source.get(), QQmlEngine::CppOwnership);
    QQmlComponent *delegate = delegateFor(int(row));
    QObject *made = delegate ? delegate->beginCreate(delegate->creationContext()) : nullptr;
    if (made) {
        // The width before the item view's bindings run: its TextEdit takes its wrapping width from
        // it when it is completed, and one completed at width 0 would lay its text out a line per
        // break opportunity once the feeder writes it.
        delegate->setInitialProperties(made, {{QStringLiteral("view"), QVariant::fromValue(view_.get())},
                                              {QStringLiteral("source"), QVariant::fromValue(source.get())},
                                              {QStringLiteral("width"), width()}});
        delegate->completeCreate();
        if (delegate->isError()) {
            delete made;
            made = nullptr;
        }
    }
    auto *view = qobject_cast<QQuickItem *>(made);
    if (!view) {
        // Only a missing or broken delegate gets here; an empty item view keeps the rows and item
        // views in step.
        markdownLog().error(QStringLiteral("Item view not made: %1")
                                .arg(delegate ? delegate->errorString() : QStringLiteral("no delegate")));
        delete made;
        view = new QQuickItem;
    }
    QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
    view->setParent(this);
    source->setParent(view);
    view->setWidth(width());
    view->setY(slot.y);
    // Each new view starts outside the scene; updateShown brings it in once its position is known.
    view->setParentItem(waiting_.get());
    connect(view, &QQuickItem::heightChanged, this, [this, view] { viewResized(view); });
    slot.view = view;
    slot.source = source.release();
    live_.append(row);
    emit itemAdded(int(row), view);
    // A newly inserted slot has height 0, so a view 20 high gives false; a row made again at its
    // old height gives true, and the rows below need no move.
    const bool sameHeight = qFuzzyCompare(view->height(), slot.height);
    slot.height = view->height();
    return sameHeight;
}

// Needs a made view. The slot keeps y and height, so the rows below do not move. It changes live_,
// so a caller walking live_ must walk a copy.
void ItemViewColumn::release(qsizetype row) {
    Slot &slot = slots_[row];
    disconnect(slot.view, nullptr, this, nullptr);
    slot.view->setParentItem(nullptr);
    // Later: the release may come from one of its own signals. Its source goes with it.
    slot.view->deleteLater();
    slot.view = nullptr;
    slot.source = nullptr;
    live_.removeOne(row);
}

void ItemViewColumn::insertSlots(int first, int last) {
    if (!model_ || !isComponentComplete())
        return;
    const int added = last - first + 1;
    // Shifted before makeView appends the new rows, which must not be shifted themselves.
    // Inserting rows 2 to 3 turns a live row 2 into 4.
    for (qsizetype &row : live_) {
        if (row >= first)
            row += added;
    }
    slots_.insert(first, added, Slot());
    // Each new row is made at once to measure it, even far from the shown area; placeFrom then
    // releases those not kept.
    for (int row = first; row <= last; ++row)
        makeView(row);
    renumberFrom(last + 1);
    placeFrom(first);
    emit countChanged();
}

void ItemViewColumn::removeSlots(int first, int last) {
    // Before completion there are no slots, so a removal the model reports then ends here.
    if (first >= slots_.size())
        return;
    last = std::min(last, int(slots_.size()) - 1);
    for (int row = first; row <= last; ++row) {
        if (slots_.at(row).view)
            release(row);
    }
    const int removed = last - first + 1;
    slots_.remove(first, removed);
    // The removed rows have left live_ through release, so only later ones shift: removing 1 to 2
    // turns a live row 5 into 3.
    for (qsizetype &row : live_) {
        if (row > last)
            row -= removed;
    }
    renumberFrom(first);
    placeFrom(first);
    emit countChanged();
}

void ItemViewColumn::renumberFrom(qsizetype first) {
    // A view fed another row may change its height; the callers place every row from `first` on
    // afterwards, which covers it.
    withPlacingHeld([this, first] {
        for (const qsizetype row : std::as_const(live_)) {
            if (row >= first)
                slots_.at(row).source->setRow(int(row));
        }
    });
}

void ItemViewColumn::refeed(const QModelIndex &topLeft, const QModelIndex &bottomRight) {
    qsizetype firstMoved = -1;
    for (int row = topLeft.row(); row <= bottomRight.row() && row < slots_.size(); ++row) {
        if (slots_.at(row).view) {
            // If this changes the view's height, viewResized places the rows below; that may make
            // or release views, so the loop looks at each slot afresh.
            slots_.at(row).source->refresh();
        } else if (!makeView(row) && firstMoved < 0) {
            // Its new item may have another height: made to measure it; the area releases it again.
            firstMoved = row + 1;
        }
    }
    if (firstMoved >= 0)
        placeFrom(firstMoved);
}

void ItemViewColumn::viewResized(QQuickItem *view) {
    // The growing item view is nearly always the last: look from the end.
    const auto it =
        std::find_if(slots_.rbegin(), slots_.rend(), [view](const Slot &slot) { return slot.view == view; });
    if (it == slots_.rend())
        return;
    it->height = view->height();
    // The distance to rend is the row's index plus one. For the last of 5 rows it is 5, so no row
    // moves and only the column's height is set.
    const qsizetype below = slots_.rend() - it;
    if (placingHeld_) {
        heldFrom_ = heldFrom_ < 0 ? below : std::min(heldFrom_, below);
        return;
    }
    placeFrom(below);
}

void ItemViewColumn::placeFrom(qsizetype first) {
    positionFrom(first);
    updateShown();
}

// Trusts the row before first to be placed already: with that row at 100, 40 high and a spacing of
// 8, row first goes to 148.
void ItemViewColumn::positionFrom(qsizetype first) {
    qreal y = 0;
    if (first > 0 && first <= slots_.size()) {
        const Slot &before = slots_.at(first - 1);
        y = before.y + before.height + spacing_;
    }
    for (qsizetype i = first; i < slots_.size(); ++i) {
        Slot &slot = slots_[i];
        slot.y = y;
        if (slot.view)
            slot.view->setY(y);
        y += slot.height + spacing_;
    }
    setImplicitHeight(slots_.isEmpty() ? 0 : slots_.last().y + slots_.last().height);
}

// Relies on the slots being in order of position. With rows 40 high at 0, 50 and 100, the range
// from 40 to 100 gives {1, 2}, only row 1: a row that just touches an edge is out.
std::pair<qsizetype, qsizetype> ItemViewColumn::rowsIn(qreal top, qreal bottom) const {
    const auto first = std::partition_point(slots_.cbegin(), slots_.cend(),
                                            [top](const Slot &slot) { return slot.y + slot.height <= top; });
    const auto last =
        std::partition_point(first, slots_.cend(), [bottom](const Slot &slot) { return slot.y < bottom; });
    return {first - slots_.cbegin(), last - slots_.cbegin()};
}

std::pair<qsizetype, qsizetype> ItemViewColumn::rowsNearShown(qreal margin) const {
    if (shownHeight_ <= 0)
        return {0, slots_.size()};
    // With the top at 1000, a height of 800 and a margin of 800, this covers 200 to 2600.
    return rowsIn(shownTop_ - margin, shownTop_ + shownHeight_ + margin);
}

void ItemViewColumn::updateShown() {
    // A made item view can change the heights, and so what is shown: again until nothing moves.
    if (updating_) {
        // Making a view emits signals that can lead back here; the outer run then takes another
        // pass instead of nesting.
        updateAgain_ = true;
        return;
    }
    updating_ = true;
    bool leaving = false;
    do {
        updateAgain_ = false;
        const auto [shownFirst, shownLast] = rowsNearShown(0);
        const auto [keptFirst, keptLast] = rowsNearShown(shownHeight_);
        const qsizetype lastRow = slots_.size() - 1;
        // Copied into the capture: clang before 16 cannot capture a structured binding itself.
        const auto kept = [first = keptFirst, last = keptLast, lastRow](qsizetype row) {
            return (row >= first && row < last) || row == lastRow;
        };
        // Walks a copy, because release takes the row out of live_.
        for (const qsizetype row : QList<qsizetype>(live_)) {
            if (!kept(row))
                release(row);
        }
        qsizetype firstMoved = -1;
        for (qsizetype row = keptFirst; row < keptLast; ++row) {
            if (!slots_.at(row).view && !makeView(row) && firstMoved < 0)
                firstMoved = row + 1;
        }
        // The last row may lie below the kept range. Being the last, it sets firstMoved only if no
        // earlier row did, and then only the column's height changes.
        if (lastRow >= 0 && !slots_.at(lastRow).view && !makeView(lastRow) && firstMoved < 0)
            firstMoved = lastRow + 1;
        for (const qsizetype row : std::as_const(live_)) {
            QQuickItem *view = slots_.at(row).view;
            const bool shown = row >= shownFirst && row < shownLast;
            if (shown && view->parentItem() != this)
                view->setParentItem(this);
            else if (!shown && view->parentItem() == this)
                leaving = true;
        }
        // New heights move the rows below and so the ranges computed above; they are computed
        // again in the next pass.
        if (firstMoved >= 0) {
            positionFrom(firstMoved);
            updateAgain_ = true;
        }
    } while (updateAgain_);
    updating_ = false;
    if (leaving)
        polish();
}

void ItemViewColumn::updatePolish() {
    // Computed again, as the area may have moved since polish() was called: a view that is back in
    // it keeps its place in the scene.
    const auto [shownFirst, shownLast] = rowsNearShown(0);
    for (const qsizetype row : QList<qsizetype>(live_)) {
        QQuickItem *view = slots_.at(row).view;
        if ((row < shownFirst || row >= shownLast) && view->parentItem() == this)
            view->setParentItem(waiting_.get());
    }
}

} // namespace TVKMarkdown
