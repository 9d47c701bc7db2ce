#pragma once
// One chat: its ids on the device and on the backend, dates, title, moderation results, the chosen
// model and plug-ins, and its message tree. Copies share one Tree (the shared_ptr is the point: a
// copy handed to the repository or the cache sees what the coordinator adds later). Main thread.
#include "API/ModerationResult.h"
#include "Tarvik/Tree.h"

#include <functional>

namespace Tarvik {

struct ConversationConfig {
    QString model;
    std::optional<QList<QString>> pluginIDs;

    // The default model and an empty (present) plug-in list.
    static const ConversationConfig &defaultConfig();
};

// The placeholder content of a root node: a system message with empty text. Made once per process,
// so every conversation made on the device, and every message-less backend node, shares its id and
// create time within one run. Any thread.
const API::ConversationMessage &emptySystemMessage();

// A fresh random UUID in its 36-character upper-case form (ids made on the device).
QString makeDeviceId();

class Conversation {
public:
    // Without a tree, one root node holding emptySystemMessage(). creationDate and modificationDate
    // get the same instant.
    Conversation(QString id, ConversationConfig configuration, std::shared_ptr<Tree> tree = nullptr);

    QString id;
    std::optional<QString> remoteId;
    std::optional<Instant> creationDate;
    Instant modificationDate;
    std::optional<QString> currentLeafNodeId;
    std::optional<QString> title;
    std::optional<QList<API::ModerationResult>> moderationResults;
    ConversationConfig configuration;

    const std::shared_ptr<Tree> &tree() const { return tree_; }

    // The node under currentLeafNodeId, else the end of the root's first-child chain; nullptr only
    // when neither resolves (a damaged tree without its root).
    TreeNodePtr currentLeafNode() const;
    // The model slug of the latest message on the root's first-child chain that records one, else
    // the configured model.
    QString latestModelSlug() const;
    // The latest user or assistant message on the shown branch whose text contains text, ignoring
    // case; an empty text matches nothing.
    std::optional<API::ConversationMessage> latestMessage(const QString &containing) const;
    // The user and assistant messages of the shown branch, newest first, each given to visit until
    // it returns true: what a search reads.
    void visitShownMessages(const std::function<bool(const API::ConversationMessage &)> &visit) const;

    // Same id and trees with the same root id.
    bool operator==(const Conversation &other) const { return id == other.id && *tree_ == *other.tree_; }

private:
    std::shared_ptr<Tree> tree_;
};

// Latest modificationDate first; equal dates keep their order.
QList<Conversation> sorted(QList<Conversation> conversations);

size_t qHash(const Conversation &conversation, size_t seed = 0);

} // namespace Tarvik

namespace API {
// The cache file form (snake_case keys through the shared encoder; see Tree.h for dates and nodes).
template <>
struct JsonCodec<Tarvik::ConversationConfig> {
    static constexpr const char *typeName = "ConversationConfig";
    static Tarvik::ConversationConfig decode(const JsonDecoder &d);
    static QJsonValue encode(const Tarvik::ConversationConfig &value);
};
template <>
struct JsonCodec<Tarvik::Conversation> {
    static constexpr const char *typeName = "Conversation";
    // The tree comes back without adopting its nodes.
    static Tarvik::Conversation decode(const JsonDecoder &d);
    static QJsonValue encode(const Tarvik::Conversation &value);
};
} // namespace API
