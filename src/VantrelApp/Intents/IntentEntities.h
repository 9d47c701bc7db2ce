#pragma once
// The values the intents offer the system, each with the query through which the system finds it: a
// model choice of the signed-in account (ModelEntity) and a message of a conversation. Plain values;
// the queries keep no state. Main thread.
#include "Vantrel/Intents/IntentService.h"
#include "VantrelApp/Intents/ModelEntity.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace VantrelApp {

// The account's model choices, always fetched afresh. The service's failures pass unchanged.
class ModelQuery {
public:
    explicit ModelQuery(std::shared_ptr<Vantrel::IntentService> intentService)
        : intentService_(std::move(intentService)) {}

    // The fetched choices whose slug is one of ids (compared exactly), each once, in fetched order.
    QCoro::Task<QList<ModelEntity>> entities(QStringList ids) const;
    // Every fetched choice, in order.
    QCoro::Task<QList<ModelEntity>> suggestedEntities() const;

private:
    std::shared_ptr<Vantrel::IntentService> intentService_;
};

struct MessageEntity {
    static inline const QString typeName = QStringLiteral("Message");

    std::optional<QString> conversationId;
    QString messageId; // also the entity's identifier
    QString content;

    const QString &id() const { return messageId; }
    QString displayTitle() const { return content; }

    bool operator==(const MessageEntity &) const = default;
};

// No intent takes or returns a message, so no identifier resolves.
class MessageQuery {
public:
    QCoro::Task<QList<MessageEntity>> entities(QStringList ids) const;
};

} // namespace VantrelApp
