#pragma once
#include <QString>

namespace Tarvik::Constants {

// The model of a conversation that has not chosen one.
inline const QString DefaultConversationModel = QStringLiteral("text-corvane-002-render");
// What the interface shows for a conversation without a title.
inline const QString DefaultConversationTitle = QStringLiteral("New Chat");

} // namespace Tarvik::Constants
