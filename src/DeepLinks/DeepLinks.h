#pragma once
// The links the app answers when it is opened with a URL of its own scheme, and the row of the routing
// table each URL handed to the app matches. Pure: the router acts on the row.
#include <QUrl>

namespace DeepLinks {

// "vantrel://new-conversation": start a new conversation.
const QUrl &NewConversation();

enum class Route { newConversation, emailVerify, authExtCallback, authSignOut, unmatched };

// The first matching row: the whole new-conversation link; then three paths, of the app's own
// scheme only (a web page's "/logout" must never sign the user out); anything else is unmatched.
Route route(const QUrl &url);

} // namespace DeepLinks
