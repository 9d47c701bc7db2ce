#pragma once
// The message list's ListView as the scroll lock's C++ side sees it. Qt 6.4 keeps the list's class
// private, so the QML side (MessageListAdaptor.qml) binds the list, its model and its motion to
// these properties, and the reads, writes and calls below go through the list's meta-object by
// name; a request is done when its call returns. None of them runs script: the lock reads the list
// several times a frame, and every call into a QML handler or from script into C++ leaves garbage
// in the script heap, whose collections pause the GUI thread. Main thread.
#include <QAbstractItemModel>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class ListViewAdaptor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    // A drag or a fling by the user, from its start to the end of its motion.
    Q_PROPERTY(bool moving MEMBER moving_ NOTIFY movingChanged)

public:
    // The list's rows and geometry at one moment.
    struct Values {
        int count = 0;
        double contentY = 0;
        double contentHeight = 0;
        double originY = 0;
        double topMargin = 0;
        double bottomMargin = 0;
    };

    using QObject::QObject;

    QQuickItem *item() const { return item_; }
    void setItem(QQuickItem *item);
    QAbstractItemModel *model() const { return model_; }
    void setModel(QAbstractItemModel *model);
    bool moving() const { return moving_; }

    // The list's values as it reports them now; zeros without a list.
    Values values() const;
    // The list lays out its rows now.
    void layOut();
    void setContentY(double contentY);
    // Puts the row at index at the start of the visible area.
    void positionAtStart(int index);
    // The item of the row at index; null when the list holds none for it now.
    QQuickItem *itemAt(int index) const;

signals:
    void itemChanged();
    void modelChanged();
    void movingChanged();

private:
    // The list's members, found by name when the list is set; invalid without one.
    struct Members {
        QMetaProperty count, contentY, contentHeight, originY, topMargin, bottomMargin;
        QMetaMethod forceLayout, positionViewAtIndex, itemAtIndex;
    };

    QPointer<QQuickItem> item_;
    QPointer<QAbstractItemModel> model_;
    bool moving_ = false;
    Members members_;
};

} // namespace Vantrel
