/*
 * Makes conversations for the message list in a chosen state, each over its own fake. The
 * conversation method starts from a shared run of alternating prompts and replies, adds what the
 * kind needs, puts state and messages into the fake and then builds the view's object over the
 * fake's driver. Each result is kept in a list until the singleton goes, so earlier ones stay
 * valid when another is made.
 */
#include "MessageListScenes.h"

#include <QQmlEngine>

namespace {

using Tarvik::Message;

// The index settles everything that must differ between messages: the id, the role (even for the
// user, odd for the assistant) and the time, one second later per step. Callers therefore have to
// go on counting from where the list ends.
Message message(int index, const QString &text, bool complete = true) {
    const QString id = QStringLiteral("m%1").arg(index);
    return Message(id, QStringLiteral("conversation-1"), id,
                   index % 2 == 0 ? Message::Role::user : Message::Role::assistant, Message::Markdown{text},
                   Tarvik::Instant::fromUnixSeconds(1'700'000'000 + index), complete, false, false, false,
                   Message::ModelType::qrm4);
}

// Prompts about lighthouses and Markdown replies of a few paragraphs, a list and some code.
QList<Message> conversation(int count) {
    QList<Message> list;
    for (int i = 0; i < count; ++i)
        list << message(i, i % 2 == 0
                               ? QStringLiteral("How did keepers trim the lamp on night %1?").arg(i / 2 + 1)
                               : QStringLiteral("Keepers trimmed the **wick** every few hours so the flame "
                                                "burned clean.\n\n- Scissors cut the charred end\n- The "
                                                "chimney glass was wiped\n\nA log entry followed: "
                                                "`trimmed 02:00, clear`."));
    return list;
}

} // namespace

MessageListScenes::MessageListScenes() = default;
MessageListScenes::~MessageListScenes() = default;

Vantrel::ConversationMessages *MessageListScenes::conversation(Kind kind) {
    // A std::list never moves its elements, so this reference and the objects handed out earlier
    // survive later additions.
    Shown &shown = shown_.emplace_back();
    // Four messages take the indexes 0 to 3 and end with a reply, which is why the kinds below add
    // a prompt at 4 and, when streaming, an unfinished reply at 5.
    QList<Message> list = ::conversation(kind == Kind::Long ? 16 : 4);
    switch (kind) {
    case Kind::Streaming:
        list << message(4, QStringLiteral("Why are lighthouse lenses ringed?"))
             << message(5,
                        QStringLiteral("A ringed lens is far thinner than a solid one of the same power. "
                                       "Each ring is a prism that bends the light"),
                        false);
        shown.fake->state.set(Tarvik::ConversationState::receivingResponse());
        break;
    case Kind::Failed:
        list << message(4, QStringLiteral("Which lighthouse stands tallest?"));
        shown.fake->state.set(Tarvik::ConversationState::erroredOut(Tarvik::ConversationCoordinatorError(
            Tarvik::ConversationCoordinatorError::Kind::httpError,
            QStringLiteral("Too many requests in one hour. Try again later."))));
        break;
    case Kind::Long:
        break;
    case Kind::Suggested:
        shown.fake->suggestions.set({QStringLiteral("Tell me more"),
                                     QStringLiteral("What fuel did they burn?"),
                                     QStringLiteral("Show a keeper's log as a table")});
        break;
    }
    shown.fake->messages.set(Tarvik::MessageList(list));
    shown.messages =
        std::make_unique<Vantrel::ConversationMessages>(shown.services.dependencies(), shown.fake->driver());
    // An object without a parent that an invokable returns would pass to the QML engine, whose
    // garbage collector could then delete what the unique_ptr still owns.
    QQmlEngine::setObjectOwnership(shown.messages.get(), QQmlEngine::CppOwnership);
    return shown.messages.get();
}
