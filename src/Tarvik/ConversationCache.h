#pragma once
// What the conversation repository needs of a store of conversations on the device; the file cache
// is the app's, tests may give the repository another.
#include "Tarvik/Conversation.h"

#include <qcoro/qcorotask.h>

namespace Tarvik {

class ConversationCache {
public:
    virtual ~ConversationCache() = default;
    // Every stored conversation, latest modification first, each tree's nodes adopted.
    virtual QCoro::Task<QList<Conversation>> loadConversations() = 0;
    // Stores the conversation, replacing what was stored for its id.
    virtual QCoro::Task<void> persist(Conversation conversation) = 0;
    // Forgets the conversation; one that was not stored counts as forgotten.
    virtual QCoro::Task<void> deleteConversation(Conversation conversation) = 0;
    // Forgets every stored conversation, going on past a failure and throwing the first at the end.
    virtual QCoro::Task<void> deleteAll() = 0;
};

} // namespace Tarvik
