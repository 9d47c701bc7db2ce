/*
 * Both constructors end in appended, where runs_, ends_ and size_ grow together. Lookup by index
 * searches ends_ for the run, while iteration walks the runs directly. startsWith works because
 * appended copies the outer list, leaving each run's storage shared.
 */
#include "Tarvik/ConversationList.h"

#include <algorithm>

namespace Tarvik {

ConversationList::const_iterator &ConversationList::const_iterator::operator++() {
    // With no empty runs, index 0 of the next run is a conversation, or past the last run equals
    // end().
    if (++index_ == list_->runs_.at(run_).size()) {
        ++run_;
        index_ = 0;
    }
    return *this;
}

ConversationList::ConversationList(QList<Shared> conversations) {
    *this = ConversationList().appended(std::move(conversations));
}

ConversationList::ConversationList(const QList<Conversation> &conversations) {
    QList<Shared> shared;
    shared.reserve(conversations.size());
    for (const Conversation &conversation : conversations)
        shared.append(std::make_shared<const Conversation>(conversation));
    *this = ConversationList(std::move(shared));
}

const ConversationList::Shared &ConversationList::shared(qsizetype index) const {
    Q_ASSERT(index >= 0 && index < size_);
    // The first end greater than index marks the run: with ends_ 3 and 5, index 3 gives run 1,
    // start 3, position 0.
    const qsizetype run = std::upper_bound(ends_.cbegin(), ends_.cend(), index) - ends_.cbegin();
    const qsizetype start = run == 0 ? 0 : ends_.at(run - 1);
    return runs_.at(run).at(index - start);
}

ConversationList ConversationList::appended(QList<Shared> tail) const {
    ConversationList grown = *this;
    // Adding an empty run would break operator++ and last().
    if (tail.isEmpty())
        return grown;
    // Counted before tail is moved from; ends_ then records the new total.
    grown.size_ += tail.size();
    grown.ends_.append(grown.size_);
    grown.runs_.append(std::move(tail));
    return grown;
}

bool ConversationList::startsWith(const ConversationList &earlier) const {
    if (earlier.runs_.size() > runs_.size())
        return false;
    for (qsizetype run = 0; run < earlier.runs_.size(); ++run) {
        // Runs are never changed once made: the same storage is the same conversations.
        if (runs_.at(run).constData() != earlier.runs_.at(run).constData() ||
            runs_.at(run).size() != earlier.runs_.at(run).size())
            return false;
    }
    return true;
}

QList<Conversation> ConversationList::toList() const {
    QList<Conversation> list;
    list.reserve(size_);
    for (const Conversation &conversation : *this)
        list.append(conversation);
    return list;
}

} // namespace Tarvik
