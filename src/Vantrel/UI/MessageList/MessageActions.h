#pragma once
// The nine things a user can do with one message (its long-press menu and a code block's menu),
// their titles, symbols and menu order, and which of them a message offers in the list: a pure
// function of the message and of two facts about the list (whether any reply streams, whether
// sharing as an image is on). What an action does lives in MessagesViewModel::perform. Any thread.
#include "Tarvik/Message.h"

#include <QList>
#include <QString>

namespace Vantrel {

// In declaration order; the numbers are what QML hands back (MessagesViewModel::perform).
enum class MessageAction {
    bookmark = 0,
    copy = 1,
    reroll = 2,
    thumbsUp = 3,
    thumbsDown = 4,
    selectText = 5,
    share = 6,
    stop = 7,
    continue_ = 8,
};

struct MessageActionContext {
    // A reply of any conversation is awaited or arriving: no message offers Regenerate then.
    bool isStreaming = false;
    bool isShareEnabled = false;
};

// The menu title ("Copy", "Regenerate Response", ...).
QString title(MessageAction action);
// The design system's symbol name ("doc.on.doc", "arrow.triangle.2.circlepath", ...).
QString symbolName(MessageAction action);
// All nine, in the order menus show them: Select Text right after Copy.
const QList<MessageAction> &menuOrder();
// The action of a number from QML; nothing for a number outside the enum.
std::optional<MessageAction> messageAction(int value);

bool isOffered(MessageAction action, const Tarvik::Message &message, const MessageActionContext &context);
// The offered actions in menu order.
QList<MessageAction> offeredActions(const Tarvik::Message &message, const MessageActionContext &context);

} // namespace Vantrel
