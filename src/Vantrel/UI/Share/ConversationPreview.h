#pragma once
// The scaled-down picture of a few messages in the share card. Each message is drawn by a row view
// made from `delegate` (the message list's own row), measured at a virtual width (its Markdown compiled
// at once through the views' synchronous path), and the whole stack is shrunk by one scale until it fits
// the item (PreviewLayoutEngine). Rows are dear to make: they go back to a pool of the QML engine when
// the messages change or the preview goes, and a later preview takes them from there; the pool keeps
// at most `maxPooledRows`. A row is given the properties the message list's rows read (rowProperties);
// an empty `messageId` clears it. Main thread.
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
    // The row views, in message order (for tests).
    QList<QQuickItem *> rows() const;

    // A message as a row reads it: what it shows (never a blocked message's content), its author and
    // its moderation marks.
    static QVariantMap rowProperties(const Tarvik::Message &message, const std::optional<Tarvik::User> &user);

signals:
    void modelChanged();
    void delegateChanged();
    void laidOut();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    void reload();
    void recycleRows();
    QQuickItem *takeRow();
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
};

} // namespace Vantrel
