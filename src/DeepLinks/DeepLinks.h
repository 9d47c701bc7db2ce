#pragma once
// The links the app answers when it is opened with a URL of its own scheme. A handler compares the
// whole incoming URL with these constants; nothing is taken apart.
#include <QUrl>

namespace DeepLinks {

// "vantrel://new-conversation": start a new conversation.
const QUrl &NewConversation();

} // namespace DeepLinks
