#pragma once
// Conversations for the history's tests: a title, a modification date and a branch of messages,
// users and the assistant taking turns, the last one the current leaf.
#include "Tarvik/Conversation.h"

#include <QStringList>
#include <QTimeZone>

namespace HistoryTest {

inline API::ConversationMessage historyMessage(const QString &id, API::ConversationMessageAuthorRole role,
                                               API::Content content) {
    API::ConversationMessage message;
    message.id = id;
    message.author.role = role;
    message.content = std::move(content);
    return message;
}

// Each text a message, the user's first; ids "<conversation>-m<n>".
inline Tarvik::Conversation historyConversation(const QString &id, std::optional<QString> title,
                                                QDateTime modified, const QStringList &texts = {}) {
    using namespace Tarvik;
    Conversation conversation(id, ConversationConfig{QStringLiteral("qrm-3.5"), QList<QString>{}});
    conversation.title = std::move(title);
    conversation.modificationDate = Instant::fromDateTime(modified);
    TreeNodePtr parent = conversation.tree()->rootNode();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const auto role = i % 2 == 0 ? API::ConversationMessageAuthorRole::user
                                     : API::ConversationMessageAuthorRole::assistant;
        const QString messageId = QStringLiteral("%1-m%2").arg(id).arg(i + 1);
        auto node = TreeNode::make(messageId, Instant{double(i)},
                                   historyMessage(messageId, role, API::TextContent::fromText(texts.at(i))));
        parent->add(node);
        parent = node;
    }
    conversation.currentLeafNodeId = parent->id();
    return conversation;
}

// A wall-clock time in Berlin, the zone the history's tests read dates in.
inline QDateTime berlin(int year, int month, int day, int hour = 12, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute),
                     QTimeZone(QByteArrayLiteral("Europe/Berlin")));
}

} // namespace HistoryTest
