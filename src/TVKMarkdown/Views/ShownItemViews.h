#pragma once
// Marks which slots of a column lie in the area shown: each slot's `shown` property. A long reply in
// one list row holds hundreds of item views, and a frame that walked them all, in a binding each or
// in the scene graph, would cost in proportion to the whole reply; the column's slots are sorted by
// their y, so a binary search finds the first shown one and only the shown ones and those that stop
// being shown are touched. With an empty area every slot is shown. Main thread.
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace TVKMarkdown {

class ShownItemViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *column READ column WRITE setColumn NOTIFY columnChanged)
    // In the column's coordinates.
    Q_PROPERTY(QRectF area READ area WRITE setArea NOTIFY areaChanged)

public:
    explicit ShownItemViews(QObject *parent = nullptr);

    QQuickItem *column() const { return column_; }
    void setColumn(QQuickItem *column);
    QRectF area() const { return area_; }
    void setArea(const QRectF &area);

signals:
    void columnChanged();
    void areaChanged();

private:
    void watchSlots();
    void slotMoved();
    void update();

    QPointer<QQuickItem> column_;
    QRectF area_;
    QList<QPointer<QQuickItem>> shown_; // the slots marked shown
};

} // namespace TVKMarkdown
