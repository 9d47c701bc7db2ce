#pragma once
// The scaled-down picture of a few messages in the share card. Each message is drawn by a row view
// made from `delegate` (the message list's own row), measured at a virtual width (its Markdown compiled
// at once through the views' synchronous path), and the whole stack is shrunk by one scale until it fits
// the item (PreviewLayoutEngine). Rows are dear to make: they go back to a pool of the QML engine when
// the messages change or the preview goes, and a later preview takes them from there; the pool keeps
// at most `maxPooledRows`. A row is given the properties the message list's rows read (rowProperties);
// an empty `messageId` clears it. A preview laid out ahead of need (the share screen's picture) is
// `stepwise`: its rows are made and filled one per turn of the event loop, so that it never holds the
// GUI thread for more than one row at a time. Main thread.
#include "Vantrel/UI/Share/PreviewLayoutEngine.h"
#include "Vantrel/UI/Share/ShareMessageViewModel.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class ConversationPreview : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Vantrel::ShareMessageViewModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QQmlComponent *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    Q_PROPERTY(qreal scale READ contentScale NOTIFY laidOut)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY laidOut)
    // Rows are made and given their messages one per turn of the event loop instead of all at once;
    // the stack is laid out once the last one is filled.
    Q_PROPERTY(bool stepwise READ isStepwise WRITE setStepwise NOTIFY stepwiseChanged)
    // Every row has its message and the stack is laid out for the current messages, user and size.
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)

public:
    static constexpr int maxPooledRows = 16;

    explicit ConversationPreview(QQuickItem *parent = nullptr);
    ~ConversationPreview() override;

    ShareMessageViewModel *model() const { return model_; }
    void setModel(ShareMessageViewModel *model);
    QQmlComponent *delegate() const { return delegate_; }
    void setDelegate(QQmlComponent *delegate);
    qreal contentScale() const { return scale_; }
    // The height the stack takes on screen, at the scale.
    qreal contentHeight() const { return contentHeight_; }
    bool isStepwise() const { return stepwise_; }
    void setStepwise(bool stepwise);
    bool isReady() const { return ready_; }
    // Makes and fills the rows still waiting for their turn now; the layout follows in the window's
    // next polish.
    Q_INVOKABLE void finishRows();
    // The row views, in message order (for tests).
    QList<QQuickItem *> rows() const;

    // A message as a row reads it: what it shows (never a blocked message's content), its author (with
    // the plug-in of a plug-in call or answer) and its moderation marks.
    static QVariantMap rowProperties(const Tarvik::Message &message, const std::optional<Tarvik::User> &user);

signals:
    void modelChanged();
    void delegateChanged();
    void laidOut();
    void stepwiseChanged();
    void readyChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    void reload();
    void makeNextRow();
    void queueStep();
    void step();
    void setReady(bool ready);
    void recycleRows();
    QQuickItem *takeRow();
    void fill(qsizetype index);
    QSizeF measure(qsizetype index, qreal width);

    QPointer<ShareMessageViewModel> model_;
    QPointer<QQmlComponent> delegate_;
    QMetaObject::Connection modelConnection_;
    QMetaObject::Connection userConnection_;
    QList<Tarvik::Message> shown_;
    QQuickItem *container_;
    QList<QPointer<QQuickItem>> rows_;
    PreviewLayoutEngine engine_;
    qreal scale_ = 1;
    qreal contentHeight_ = 0;
    bool stepwise_ = false;
    bool rowsPending_ = false; // rows of shown_ are still to be made
    bool stepQueued_ = false;
    bool ready_ = false;
};

} // namespace Vantrel
