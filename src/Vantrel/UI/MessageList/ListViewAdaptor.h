#pragma once
// The message list's ListView as the scroll lock's C++ side sees it. Qt 6.4 keeps the list's class
// private, so the QML side (MessageListAdaptor.qml) binds the list, its model and its motion to
// these properties and carries out the requests below with the list's own properties and
// functions; a request is done when its call returns. Main thread.
#include <QAbstractItemModel>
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

    // The list's values as it reports them now.
    Values values();
    // The list lays out its rows now.
    void layOut() { emit layOutRequested(); }
    void setContentY(double contentY) { emit contentYRequested(contentY); }
    // Puts the row at index at the start of the visible area.
    void positionAtStart(int index) { emit positionRequested(index); }
    // The item of the row at index; null when the list holds none for it now.
    QQuickItem *itemAt(int index);

    // The QML side's answers to valuesRequested and itemRequested.
    Q_INVOKABLE void answerValues(int count, double contentY, double contentHeight, double originY,
                                  double topMargin, double bottomMargin);
    Q_INVOKABLE void answerItem(QQuickItem *item) { found_ = item; }

signals:
    void itemChanged();
    void modelChanged();
    void movingChanged();
    void valuesRequested();
    void layOutRequested();
    void contentYRequested(double contentY);
    void positionRequested(int index);
    void itemRequested(int index);

private:
    QPointer<QQuickItem> item_;
    QPointer<QAbstractItemModel> model_;
    bool moving_ = false;
    Values values_;
    QPointer<QQuickItem> found_;
};

} // namespace Vantrel
