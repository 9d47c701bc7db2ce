#pragma once
// Which messages a shared picture shows: the shared message's group with its prompt before it (for a
// reply, a system message or a tool step) or its reply after it (for a prompt). Pure; any thread.
#include "Tarvik/MessageList.h"

#include <QList>
#include <QString>

namespace Vantrel {

// The shared message is the last one with messageID. Its group is gathered by group id over the
// whole list. A prompt gains the user messages that follow it and then the whole group of the first
// message that is not the user's; any other message gains the steps before it and then the whole group
// of the first user message before it. Empty when the id is not in the list.
QList<Tarvik::Message> sharedMessages(const Tarvik::MessageList &messages, const QString &messageID);

} // namespace Vantrel
