/*
 * Splits a list into its last message and an immutable shared block of the rest, and joins them
 * again on demand.
 */
#include "Tarvik/MessageList.h"

namespace Tarvik {

MessageList::MessageList(QList<Message> messages) {
    if (messages.isEmpty())
        return;
    // takeLast has to come before the move. A one-message list leaves an empty, non-null block.
    last_ = messages.takeLast();
    earlier_ = std::make_shared<const QList<Message>>(std::move(messages));
}

MessageList::MessageList(Block earlier, Message last)
    : earlier_(std::move(earlier))
    , last_(std::move(last)) {}

MessageList MessageList::withLast(Message message) const {
    return MessageList(earlier_, std::move(message));
}

bool MessageList::sharesEarlierMessages(const MessageList &other) const {
    return earlier_ == other.earlier_ || (earlierSize() == 0 && other.earlierSize() == 0);
}

QList<Message> MessageList::toList() const {
    QList<Message> out = earlier_ ? *earlier_ : QList<Message>();
    if (last_)
        out.append(*last_);
    return out;
}

bool MessageList::operator==(const MessageList &other) const {
    if (size() != other.size() || last_ != other.last_)
        return false;
    // With equal sizes, unshared blocks are both non-empty, so neither pointer is null here.
    return sharesEarlierMessages(other) || *earlier_ == *other.earlier_;
}

} // namespace Tarvik
