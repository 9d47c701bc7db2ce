/*
 * The factories here begin with a default value and fill in only what their case needs, while the
 * title functions turn a conversation into a title state and that state into the text to show.
 */
#include "Tarvik/ConversationCoordinatorState.h"

#include <string>

namespace Tarvik {

namespace {

// The title a conversation shows before it has one of its own; the backend's placeholder differs
// from it in one letter and counts as no title.
const QString &shownPlaceholderTitle() {
    static const QString text = QStringLiteral("New Chat");
    return text;
}

const QString &backendPlaceholderTitle() {
    static const QString text = QStringLiteral("New chat");
    return text;
}

} // namespace

// The base message holds only the kind's number, such as "conversation coordinator error 0" for
// httpError; the text is reachable through text() alone.
ConversationCoordinatorError::ConversationCoordinatorError(Kind kind, std::optional<QString> text)
    : Error("conversation coordinator error " + std::to_string(int(kind)))
    , kind_(kind)
    , text_(std::move(text)) {}

ConversationState ConversationState::erroredOut(ConversationCoordinatorError error) {
    ConversationState state(Kind::erroredOut);
    state.error_ = std::move(error);
    return state;
}

QString TitleState::title() const {
    return kind_ == Kind::updating || kind_ == Kind::titled ? text_ : shownPlaceholderTitle();
}

// A title of "New chat" with a remoteId gives empty, which title() shows as "New Chat". A title
// that is present but blank still counts as titled.
TitleState titleState(const Conversation &conversation) {
    if (conversation.title && *conversation.title != backendPlaceholderTitle())
        return TitleState::titled(*conversation.title);
    return conversation.remoteId ? TitleState::empty() : TitleState::unsupported();
}

// With model_ left absent, slug() returns this text and supportsPlugins() is false.
ModelState ModelState::unknownSlug(QString slug) {
    ModelState state;
    state.unknownSlug_ = std::move(slug);
    return state;
}

ModelState ModelState::model(Model model) {
    ModelState state;
    state.model_ = std::move(model);
    return state;
}

PluginType PluginType::unknownID(QString id) {
    PluginType type;
    type.unknownID_ = std::move(id);
    return type;
}

// unknownID_ stays empty, since id() then reads the plug-in's own id.
PluginType PluginType::plugin(Plugin plugin) {
    PluginType type;
    type.plugin_ = std::move(plugin);
    return type;
}

} // namespace Tarvik
