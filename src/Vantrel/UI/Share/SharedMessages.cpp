#include "Vantrel/UI/Share/SharedMessages.h"

namespace Vantrel {
namespace {

using Tarvik::Message;

qsizetype lastIndexOf(const Tarvik::MessageList &messages, const QString &id) {
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        if (messages.at(i).id == id)
            return i;
    }
    return -1;
}

QList<Message> group(const Tarvik::MessageList &messages, const QString &groupId) {
    QList<Message> result;
    for (const Message &message : messages) {
        if (message.groupId == groupId)
            result.append(message);
    }
    return result;
}

} // namespace

QList<Message> sharedMessages(const Tarvik::MessageList &messages, const QString &messageID) {
    const qsizetype sharedAt = lastIndexOf(messages, messageID);
    if (sharedAt < 0)
        return {};
    const Message &shared = messages.at(sharedAt);
    QList<Message> result = group(messages, shared.groupId);

    if (shared.role == Message::Role::user) {
        // The prompt's reply follows it: further prompts are taken one by one up to the first answer,
        // whose whole group ends the slice.
        for (qsizetype i = lastIndexOf(messages, result.last().id) + 1; i < messages.size(); ++i) {
            const Message &next = messages.at(i);
            if (next.role == Message::Role::user) {
                result.append(next);
                continue;
            }
            result.append(group(messages, next.groupId));
            break;
        }
        return result;
    }

    // The reply's prompt comes before it, with the steps (tool calls, browsing) between them.
    QList<Message> before;
    for (qsizetype i = lastIndexOf(messages, result.first().id) - 1; i >= 0; --i) {
        const Message &previous = messages.at(i);
        if (previous.role != Message::Role::user) {
            before.prepend(previous);
            continue;
        }
        before = group(messages, previous.groupId) + before;
        break;
    }
    return before + result;
}

} // namespace Vantrel
