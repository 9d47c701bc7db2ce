/*
 * Maps each message action to its menu texts and decides which actions a message offers.
 * offeredActions walks menuOrder and keeps what isOffered accepts, so the order and the conditions
 * can be changed apart from each other.
 */
#include "Vantrel/UI/MessageList/MessageActions.h"

namespace Vantrel {

using Tarvik::Message;

// The switch has no default, so a compiler can warn when a new action lacks a title; the empty
// string after it serves only values outside the enum.
QString title(MessageAction action) {
    switch (action) {
    case MessageAction::bookmark:
        return QStringLiteral("Bookmark");
    case MessageAction::copy:
        return QStringLiteral("Copy");
    case MessageAction::reroll:
        return QStringLiteral("Regenerate Response");
    case MessageAction::thumbsUp:
        return QStringLiteral("Good Response");
    case MessageAction::thumbsDown:
        return QStringLiteral("Bad Response");
    case MessageAction::selectText:
        return QStringLiteral("Select Text");
    case MessageAction::share:
        return QStringLiteral("Share");
    case MessageAction::stop:
        return QStringLiteral("Stop Generating");
    case MessageAction::continue_:
        return QStringLiteral("Continue Generating");
    }
    return {};
}

QString symbolName(MessageAction action) {
    switch (action) {
    case MessageAction::bookmark:
        return QStringLiteral("bookmark");
    case MessageAction::copy:
        return QStringLiteral("doc.on.doc");
    case MessageAction::reroll:
        return QStringLiteral("arrow.triangle.2.circlepath");
    case MessageAction::thumbsUp:
        return QStringLiteral("hand.thumbsup");
    case MessageAction::thumbsDown:
        return QStringLiteral("hand.thumbsdown");
    case MessageAction::selectText:
        return QStringLiteral("selection.pin.in.out");
    case MessageAction::share:
        return QStringLiteral("square.and.arrow.up");
    case MessageAction::stop:
        return QStringLiteral("stop");
    case MessageAction::continue_:
        return QStringLiteral("forward");
    }
    return {};
}

// Built on the first call and shared afterwards, so the reference stays valid until the program
// ends. An action left out of this list would never be offered.
const QList<MessageAction> &menuOrder() {
    static const QList<MessageAction> order{
        MessageAction::bookmark, MessageAction::copy,     MessageAction::selectText,
        MessageAction::reroll,   MessageAction::thumbsUp, MessageAction::thumbsDown,
        MessageAction::share,    MessageAction::stop,     MessageAction::continue_,
    };
    return order;
}

std::optional<MessageAction> messageAction(int value) {
    // The check needs bookmark to stay the lowest and continue_ the highest number, with no gaps
    // between: 5 gives selectText, while -1 and 9 give nothing.
    if (value < int(MessageAction::bookmark) || value > int(MessageAction::continue_))
        return std::nullopt;
    return MessageAction(value);
}

// A null message is the typing indicator, which has no text to copy, rate or share. For example, a
// complete reply that can't be continued, with sharing off and nothing streaming, offers Copy,
// Select Text, Regenerate and both ratings; once any reply streams, Regenerate drops out.
bool isOffered(MessageAction action, const Message &message, const MessageActionContext &context) {
    const bool typing = message.isNull();
    const bool byUser = message.role == Message::Role::user;
    switch (action) {
    case MessageAction::bookmark:
        return false;
    case MessageAction::copy:
    case MessageAction::selectText:
        return !typing;
    case MessageAction::reroll:
        return !byUser && !context.isStreaming;
    case MessageAction::thumbsUp:
    case MessageAction::thumbsDown:
        return !byUser && !typing;
    case MessageAction::share:
        return context.isShareEnabled && !typing;
    case MessageAction::stop:
        // Looks at this message alone, so other replies that stream don't bring up Stop here.
        return !byUser && !message.isComplete;
    case MessageAction::continue_:
        return !byUser && message.canBeContinued;
    }
    return false;
}

QList<MessageAction> offeredActions(const Message &message, const MessageActionContext &context) {
    QList<MessageAction> offered;
    for (MessageAction action : menuOrder())
        if (isOffered(action, message, context))
            offered.append(action);
    return offered;
}

} // namespace Vantrel
