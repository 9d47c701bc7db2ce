#pragma once
// The item views of a Markdown view, one under the other: a slot made from the delegate for each row
// of the model, with those of the model's roles it declares as properties (and `index`, its row,
// when it declares one), kept while its row stays and re-fed when the row changes.
//
// A long reply in one list row holds hundreds of item views, and a frame must not cost in
// proportion to all of them:
// - Positions are a running sum kept here: a slot that changes height moves only the slots after
//   it, so the growing last one moves none.
// - Only the slots in the shown area are in the scene. The others wait outside the window, keeping
//   their place, their height and their feeding, so the scene graph neither walks nor draws them.
//   They wait far to the side, so that no point of a window maps into one of them. The slots are
//   sorted by their y, so a binary search finds the shown ones. With an empty area every slot is
//   in the scene.
// Main thread.
#include <QAbstractItemModel>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace TVKMarkdown {

class ItemViewColumn : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QQmlComponent *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    // In the column's coordinates.
    Q_PROPERTY(QRectF shownArea READ shownArea WRITE setShownArea NOTIFY shownAreaChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit ItemViewColumn(QQuickItem *parent = nullptr);
    ~ItemViewColumn() override;

    QAbstractItemModel *model() const { return model_; }
    void setModel(QAbstractItemModel *model);
    QQmlComponent *delegate() const { return delegate_; }
    void setDelegate(QQmlComponent *delegate);
    qreal spacing() const { return spacing_; }
    void setSpacing(qreal spacing);
    QRectF shownArea() const { return area_; }
    void setShownArea(const QRectF &area);
    int count() const { return int(slots_.size()); }

    // The slot of a row, in the scene or not; null outside the rows.
    Q_INVOKABLE QQuickItem *itemAt(int index) const;
    // Whether the slot of a row is in the scene.
    Q_INVOKABLE bool isShown(int index) const;

signals:
    void modelChanged();
    void delegateChanged();
    void spacingChanged();
    void shownAreaChanged();
    void countChanged();
    void itemAdded(int index, QQuickItem *item);
    void itemRemoved(int index, QQuickItem *item);

protected:
    void componentComplete() override;

private:
    void rebuild();
    void insertSlots(int first, int last);
    void removeSlots(int first, int last);
    // Gives the slots from `first` on their rows again, after rows came or went before them.
    void renumberFrom(qsizetype first);
    void refeed(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    QQuickItem *makeSlot(int row);
    void slotResized(QQuickItem *slot);
    // Places the slots from `first` on under the one before it and marks which are shown.
    void placeFrom(qsizetype first);
    void updateShown();

    QPointer<QAbstractItemModel> model_;
    QPointer<QQmlComponent> delegate_;
    qreal spacing_ = 0;
    QRectF area_;
    QList<QQuickItem *> slots_;
    // Where the slots out of the shown area wait: no window, far to the side.
    std::unique_ptr<QQuickItem> waiting_;
};

} // namespace TVKMarkdown
