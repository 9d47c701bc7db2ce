#pragma once
// The history's view of the repository's list: the first conversation of each id, in list order,
// each with the entry the search and the sections read. Kept in step with the list as it comes: a
// list that is the previous one plus a tail (the next page) costs the tail; any other list is walked
// whole, but only a conversation filed anew since (another object than before) gets a new entry, as
// making one walks its tree. Main thread.
#include "Vantrel/UI/History/HistorySections.h"

#include <QHash>

namespace Vantrel {

class HistoryIndex {
public:
    explicit HistoryIndex(const HistoryDateFormatter &formatter)
        : formatter_(formatter) {}

    void update(const Tarvik::ConversationList &list);

    const Tarvik::ConversationList &list() const { return list_; }
    // In list order; copies share them.
    const HistorySearchSnapshot &entries() const { return entries_; }
    // The first conversation of the id in the list; null when the list holds none.
    const Tarvik::ConversationList::Shared &conversation(const QString &conversationId) const;
    // Changes whenever the entries became other than the earlier ones plus a tail; entries before the
    // count of an earlier update stay as they were while it does not change.
    quint64 generation() const { return generation_; }

private:
    struct Indexed {
        Tarvik::ConversationList::Shared conversation;
        std::shared_ptr<const HistorySearchEntry> entry;
    };

    // Appends the conversation's entry unless its id is listed already; earlier gives entries to reuse.
    void add(const Tarvik::ConversationList::Shared &conversation, const QHash<QString, Indexed> &earlier);

    const HistoryDateFormatter &formatter_;
    Tarvik::ConversationList list_;
    HistorySearchSnapshot entries_;
    QHash<QString, Indexed> byId_;
    quint64 generation_ = 0;
};

} // namespace Vantrel
