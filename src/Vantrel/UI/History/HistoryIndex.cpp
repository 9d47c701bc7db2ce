/*
 * Keeps the lookup by id and the ordered entries in step with the last list given. update either
 * appends a tail or rebuilds, and add serves both, reusing old entries only in a rebuild.
 */
#include "Vantrel/UI/History/HistoryIndex.h"

namespace Vantrel {

void HistoryIndex::update(const Tarvik::ConversationList &list) {
    if (list.startsWith(list_)) {
        // Counts from list_, not entries_, which is shorter when the list repeats an id.
        for (qsizetype index = list_.size(); index < list.size(); ++index)
            add(list.shared(index), {});
    } else {
        // Moving the old map out leaves byId_ empty, so add's duplicate check sees only this walk
        // while earlier still supplies entries.
        const QHash<QString, Indexed> earlier = std::exchange(byId_, {});
        entries_.clear();
        byId_.reserve(list.size());
        entries_.reserve(list.size());
        for (qsizetype index = 0; index < list.size(); ++index)
            add(list.shared(index), earlier);
        ++generation_;
    }
    list_ = list;
}

void HistoryIndex::add(const Tarvik::ConversationList::Shared &conversation,
                       const QHash<QString, Indexed> &earlier) {
    if (byId_.contains(conversation->id))
        return;
    std::shared_ptr<const HistorySearchEntry> entry;
    if (const auto kept = earlier.constFind(conversation->id);
        kept != earlier.cend() && kept->conversation == conversation)
        entry = kept->entry;
    else
        entry = std::make_shared<const HistorySearchEntry>(
            HistorySearchEntry::of(*conversation, formatter_.localDate(conversation->modificationDate)));
    byId_.insert(conversation->id, Indexed{conversation, entry});
    entries_.append(std::move(entry));
}

const Tarvik::ConversationList::Shared &HistoryIndex::conversation(const QString &conversationId) const {
    // A static null gives the returned reference something lasting to refer to.
    static const Tarvik::ConversationList::Shared none;
    const auto found = byId_.constFind(conversationId);
    return found == byId_.cend() ? none : found->conversation;
}

} // namespace Vantrel
