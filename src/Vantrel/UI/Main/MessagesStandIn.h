#pragma once
// The conversation's list and composer until the message list's own view model arrives: the texts
// of the shown messages with their authors, a send that submits through the coordinator and a stop
// while a reply streams. Main thread.
#include "Platform/Reactive/Subscription.h"
#include "Tarvik/ConversationCoordinator.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Vantrel {

class MessagesStandIn : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the conversation area")
    Q_PROPERTY(QStringList authors READ authors NOTIFY messagesChanged)
    Q_PROPERTY(QStringList texts READ texts NOTIFY messagesChanged)
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY isStreamingChanged)

public:
    explicit MessagesStandIn(std::shared_ptr<Tarvik::ConversationCoordinator> coordinator,
                             QObject *parent = nullptr);

    QStringList authors() const { return authors_; }
    QStringList texts() const { return texts_; }
    bool isStreaming() const { return isStreaming_; }

    // Blank text sends nothing.
    Q_INVOKABLE void submit(const QString &text);
    Q_INVOKABLE void stop();

signals:
    void messagesChanged();
    void isStreamingChanged();

private:
    std::shared_ptr<Tarvik::ConversationCoordinator> coordinator_;
    QStringList authors_;
    QStringList texts_;
    bool isStreaming_ = false;
    Platform::SubscriptionBag bag_;
};

} // namespace Vantrel
