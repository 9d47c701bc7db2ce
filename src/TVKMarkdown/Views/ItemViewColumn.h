#pragma once
// The item views of a Markdown view, one under the other: for each row of the items model an item
// view made from the delegate of the row's kind, given the view (`view`) and the source of its row
// (`source`), kept while its row stays and told to read its item again when the row changes.
//
// A long reply in one list row holds hundreds of items, and a frame must not cost in proportion to
// all of them:
// - Each item view is made here, directly from its kind's delegate, without a slot, loader or
//   script-side source around it.
// - Positions and heights are a running sum kept here: a row that changes height moves only those
//   after it, so the growing last one moves none.
// - Only the item views in the shown area are in the scene. Those within one shown area's height
//   above or below it wait outside the window, fed and measured, so that a scroll finds them made;
//   they wait far to the side, so that no point of a window maps into one of them. The item views
//   of rows farther away are released, their rows keeping their place and last height, and made
//   again when the area comes near: the QML engine's garbage collections, which run on the GUI
//   thread, mark every object it made, so a reply must not keep thousands of item views alive. The
//   last row's item view always stays (it is the one a stream grows), and a released row whose item
//   changes is made again to measure it (after a change of width, a released row keeps its old
//   height until it is made again). Rows are sorted by their y, so a binary search finds the
//   shown and the kept ones. With an empty area every item view is in the scene.
// - An item view comes into the scene at once, but leaves it only when the window polishes, before
//   the frame: leaving drops its scene nodes, and a move out and back within one turn (the message
//   list walking down to a row it has not made, and back) would make a reply of a million characters
//   build all of them again.
// Main thread.
#include "TVKMarkdown/Views/MarkdownItemsModel.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace TVKMarkdown {

class MarkdownItemSource;

class ItemViewColumn : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TVKMarkdown::MarkdownItemsModel *model READ model WRITE setModel NOTIFY modelChanged)
    // Handed to every item view.
    Q_PROPERTY(QObject *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QQmlComponent *textDelegate MEMBER textDelegate_ WRITE setTextDelegate NOTIFY delegatesChanged)
    Q_PROPERTY(QQmlComponent *codeDelegate MEMBER codeDelegate_ WRITE setCodeDelegate NOTIFY delegatesChanged)
    Q_PROPERTY(
        QQmlComponent *tableDelegate MEMBER tableDelegate_ WRITE setTableDelegate NOTIFY delegatesChanged)
    Q_PROPERTY(
        QQmlComponent *imageDelegate MEMBER imageDelegate_ WRITE setImageDelegate NOTIFY delegatesChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    // The part of the column the user sees, shownHeight down from shownTop in the column's
    // coordinates; a height of 0 or less: all of it. Two numbers, not a rect: a binding that builds a
    // rect runs script, and on every frame of a scroll its garbage would fill the script heap.
    Q_PROPERTY(qreal shownTop READ shownTop WRITE setShownTop NOTIFY shownAreaChanged)
    Q_PROPERTY(qreal shownHeight READ shownHeight WRITE setShownHeight NOTIFY shownAreaChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit ItemViewColumn(QQuickItem *parent = nullptr);
    ~ItemViewColumn() override;

    MarkdownItemsModel *model() const { return model_; }
    void setModel(MarkdownItemsModel *model);
    QObject *view() const { return view_; }
    void setView(QObject *view);
    void setTextDelegate(QQmlComponent *delegate) { setDelegate(textDelegate_, delegate); }
    void setCodeDelegate(QQmlComponent *delegate) { setDelegate(codeDelegate_, delegate); }
    void setTableDelegate(QQmlComponent *delegate) { setDelegate(tableDelegate_, delegate); }
    void setImageDelegate(QQmlComponent *delegate) { setDelegate(imageDelegate_, delegate); }
    qreal spacing() const { return spacing_; }
    void setSpacing(qreal spacing);
    qreal shownTop() const { return shownTop_; }
    void setShownTop(qreal top);
    qreal shownHeight() const { return shownHeight_; }
    void setShownHeight(qreal height);
    int count() const { return int(slots_.size()); }

    // The item view of a row, in the scene or not; null outside the rows and for a released row.
    Q_INVOKABLE QQuickItem *itemAt(int index) const;
    // The kind of a row's item view: "text", "code", "table" or "image"; empty outside the rows.
    Q_INVOKABLE QString kindAt(int index) const;
    // Whether the item view of a row is in the scene.
    Q_INVOKABLE bool isShown(int index) const;

signals:
    void modelChanged();
    void viewChanged();
    void delegatesChanged();
    void spacingChanged();
    void shownAreaChanged();
    void countChanged();
    // An item view was made for the row at index (again, after a release).
    void itemAdded(int index, QQuickItem *item);

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    struct Slot {
        QQuickItem *view = nullptr; // null while released
        MarkdownItemSource *source = nullptr;
        qreal y = 0;
        qreal height = 0;
    };

    void setDelegate(QPointer<QQmlComponent> &member, QQmlComponent *delegate);
    QQmlComponent *delegateFor(int row) const;
    void rebuild();
    void insertSlots(int first, int last);
    void removeSlots(int first, int last);
    // Gives the item views from `first` on their rows again, after rows came or went before them.
    void renumberFrom(qsizetype first);
    void refeed(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    // Makes the row's item view, waiting outside the scene; false when its height is not the one
    // the row had.
    bool makeView(qsizetype row);
    void release(qsizetype row);
    void viewResized(QQuickItem *view);
    // Runs a walk over the made item views with placing held: a view resized during it only
    // records its height, since placing brings views in and out, which changes `live_` under the
    // walk. Returns the first row to place again afterwards, or -1 when no height changed.
    qsizetype withPlacingHeld(const std::function<void()> &walk);
    // Places the rows from `first` on under the one before it, then brings the item views in and
    // out.
    void placeFrom(qsizetype first);
    // Only sets the rows' y from `first` on and the column's height.
    void positionFrom(qsizetype first);
    void updateShown();
    // The rows that intersect [top, bottom), from a binary search.
    std::pair<qsizetype, qsizetype> rowsIn(qreal top, qreal bottom) const;
    // The rows within `margin` of the shown area: all of them when it is empty.
    std::pair<qsizetype, qsizetype> rowsNearShown(qreal margin) const;

    QPointer<MarkdownItemsModel> model_;
    QPointer<QObject> view_;
    QPointer<QQmlComponent> textDelegate_, codeDelegate_, tableDelegate_, imageDelegate_;
    qreal spacing_ = 0;
    qreal shownTop_ = 0;
    qreal shownHeight_ = 0;
    QList<Slot> slots_;
    // The rows whose item view is made, in no order.
    QList<qsizetype> live_;
    bool updating_ = false;
    bool updateAgain_ = false;
    bool placingHeld_ = false;
    qsizetype heldFrom_ = -1;
    // Where the item views out of the shown area wait: no window, far to the side.
    std::unique_ptr<QQuickItem> waiting_;
};

} // namespace TVKMarkdown
