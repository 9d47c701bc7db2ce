#pragma once
// Conversations for the message list's scenes, each over a fake conversation of its own with quiet
// services: a reply arriving, a failed request, a long conversation and a finished one with
// follow-up suggestions. QML reads it as the singleton MessageListScenes.
#include "Support/FakeConversationMessages.h"
#include "Support/FakeMessagesConversation.h"
#include "Vantrel/UI/MessageList/ConversationMessages.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <list>
#include <memory>

class MessageListScenes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum class Kind { Streaming, Failed, Long, Suggested };
    Q_ENUM(Kind)

    MessageListScenes();
    ~MessageListScenes() override;

    // A new conversation each time, so that each scene starts fresh; it lives as long as the tool.
    Q_INVOKABLE Vantrel::ConversationMessages *conversation(Kind kind);

private:
    struct Shown {
        std::shared_ptr<TestSupport::FakeMessagesConversation> fake =
            TestSupport::FakeMessagesConversation::make();
        TestSupport::FakeConversationMessages services;
        std::unique_ptr<Vantrel::ConversationMessages> messages;
    };
    std::list<Shown> shown_;
};
